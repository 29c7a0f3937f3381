/*
 * Brings the engine into line with the current profile and settings, one send at a time. Requests
 * become jobs on m_queue, which hands them back to runJob: a full apply goes through applyNow,
 * which sends the configuration and then refreshes groups and providers, while a configuration
 * update goes straight to sendConfig. The applied fields change only in sendConfig, and a refusal
 * reaches the waiting requests as an exception. Coroutines that use members after a suspension
 * hold a QPointer to this object and test it first, because the object may be destroyed while they
 * wait.
 */
#include "controller/config_applier.h"

#include "clash/clash_core.h"
#include "common/debouncer.h"
#include "common/error_text.h"
#include "controller/address_check.h"
#include "controller/app_ui.h"
#include "controller/controller_runtime.h"
#include "controller/home_loading.h"
#include "controller/profile_sources.h"
#include "controller/proxy_selection.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/core_state.h"
#include "models/profile_files.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "providers/engine_params.h"

#include <QPointer>

namespace tw {

ConfigApplier::ConfigApplier(ControllerRuntime &runtime, HomeLoading &loading,
                             ProfileSources &sources, ProxySelection &selection,
                             AddressCheck &addressCheck, QObject *parent)
    : QObject(parent)
    , m_runtime(runtime)
    , m_loading(loading)
    , m_sources(sources)
    , m_selection(selection)
    , m_addressCheck(addressCheck)
    , m_queue(new ApplyQueue([this](ApplyQueue::Job job) { return runJob(job); }, this)) {}

// The core state is sent before init, and both steps are skipped when the engine is already
// initialised; the apply follows either way. While the home page is not shown, that apply returns
// at once and sends nothing.
QCoro::Task<void> ConfigApplier::initCore() {
    QPointer<ConfigApplier> self(this);
    const ControllerDeps &deps = m_runtime.deps();
    QCoro::Task<bool> asking = deps.core.isInit();
    const bool isInit = co_await asking;
    if (!self)
        co_return;
    if (!isInit) {
        const CoreState state = deps.engineParams.getCoreState();
        QCoro::Task<bool> sendState = deps.core.setState(state);
        co_await sendState;
        if (!self)
            co_return;
        QCoro::Task<bool> initialise = deps.core.init(deps.paths.homeDir, deps.paths.assetsDir);
        co_await initialise;
        if (!self)
            co_return;
    }
    QCoro::Task<void> apply = applyProfile(false);
    co_await apply;
}

// Several requests can wait on one run. The first to wake with the failure marks the shared run
// and rethrows; the others then end as if the run had succeeded. With three merged requests and
// one refusal, one throws and two return normally.
QCoro::Task<void> ConfigApplier::outcomeShownOnce(std::shared_ptr<ApplyQueue::Run> run) {
    try {
        QCoro::Task<bool> done = run->done.future();
        co_await done;
    } catch (...) {
        if (run->failureShown)
            co_return;
        run->failureShown = true;
        throw;
    }
}

QCoro::Task<void> ConfigApplier::applyProfile(bool silence) {
    QPointer<ConfigApplier> self(this);
    ApplyQueue::Job job;
    job.fullApply = true;
    if (silence) {
        // Awaited without outcomeShownOnce, so a silent caller gets the failure even when another
        // request of the same run has already shown it.
        const std::shared_ptr<ApplyQueue::Run> run = m_queue->enqueue(job);
        QCoro::Task<bool> done = run->done.future();
        co_await done;
    } else {
        if (!m_runtime.deps().ui.isHomeShown())
            co_return;
        QCoro::Task<void> outcome = outcomeShownOnce(m_queue->enqueue(job));
        // The result is not looked at: the steps below follow for true and false alike.
        QCoro::Task<bool> shown = m_loading.run(std::move(outcome));
        co_await shown;
    }
    if (!self)
        co_return;
    QCoro::Task<void> fix = m_selection.checkAndFixGlobalProxy();
    co_await fix;
    if (self)
        m_addressCheck.addCheckIpNumDebounce();
}

QCoro::Task<void> ConfigApplier::runDebouncedApply(bool silence) {
    QPointer<ConfigApplier> self(this);
    try {
        QCoro::Task<void> apply = applyProfile(silence);
        co_await apply;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        logDropped(QStringLiteral("applying the profile"), failure);
        // A silent apply has no dialog; its failure still reaches the user.
        if (self && silence)
            m_runtime.deps().ui.showNotifier(describeError(failure));
    }
}

void ConfigApplier::applyProfileDebounce(bool silence) {
    m_runtime.deps().debouncer.call(
        DebounceTag::applyProfile,
        [self = QPointer<ConfigApplier>(this), silence] {
            // The callback can fire after this object is gone, hence the QPointer.
            if (self)
                self->m_runtime.spawn(self->runDebouncedApply(silence),
                                      QStringLiteral("applying the profile"));
        },
        m_runtime.deps().timing.debounce);
}

QCoro::Task<void> ConfigApplier::updateClashConfig(std::optional<bool> isPatch) {
    if (!m_runtime.deps().ui.isHomeShown())
        co_return; // sent again when the home page applies the profile
    ApplyQueue::Job job;
    // No value counts as "not a patch". A request that joins a waiting run is merged with it, so a
    // patch and a non-patch together go out as a non-patch.
    job.isPatch = isPatch.value_or(false);
    QCoro::Task<void> outcome = outcomeShownOnce(m_queue->enqueue(job));
    QCoro::Task<bool> shown = m_loading.run(std::move(outcome));
    co_await shown;
}

void ConfigApplier::updateClashConfigDebounce() {
    m_runtime.deps().debouncer.call(
        DebounceTag::updateClashConfig,
        [self = QPointer<ConfigApplier>(this)] {
            if (self)
                self->m_runtime.spawn(self->updateClashConfig(true),
                                      QStringLiteral("sending the engine configuration"));
        },
        m_runtime.deps().timing.debounce);
}

// Not a coroutine itself: it hands the chosen task to the queue, which awaits it.
QCoro::Task<void> ConfigApplier::runJob(ApplyQueue::Job job) {
    if (job.fullApply)
        return applyNow();
    return sendConfig(job.isPatch);
}

// Runs inside a queue run, so no other send overlaps it. A silent apply can get here without the
// home page; it then skips the send but still refreshes groups and providers.
QCoro::Task<void> ConfigApplier::applyNow() {
    QPointer<ConfigApplier> self(this);
    const ControllerDeps &deps = m_runtime.deps();
    deps.core.requestGc();
    if (deps.ui.isHomeShown()) {
        QCoro::Task<void> send = sendConfig(false);
        QCoro::Task<void> shown = m_loading.indicate(std::move(send));
        co_await shown;
    } else {
        commonPrint().log(
            QStringLiteral("The engine configuration waits for the home page before it is sent"));
    }
    if (!self)
        co_return;
    QCoro::Task<void> groups = m_selection.updateGroups();
    co_await groups;
    if (!self)
        co_return;
    QCoro::Task<void> providers = m_selection.updateProviders();
    co_await providers;
}

QCoro::Task<void> ConfigApplier::sendConfig(bool isPatch) {
    QPointer<ConfigApplier> self(this);
    const ControllerDeps &deps = m_runtime.deps();
    // A copy, so the download, the guard and the recorded file time all concern the same profile
    // even if the current one changes during a wait.
    const std::optional<Profile> profile = deps.store.derived().currentProfile().get();
    if (profile) {
        // Both steps finish before the engine parameters are gathered. An exception from either
        // ends the send with the applied fields unchanged.
        ProfileDownloader downloader = m_sources.downloaderFor(profile->id);
        QCoro::Task<void> download = downloader.checkAndUpdate(*profile);
        co_await download;
        if (!self)
            co_return;
        QCoro::Task<void> guard = m_sources.guardStoredFile(profile->id);
        co_await guard;
        if (!self)
            co_return;
    }

    const ClashConfig &settings = deps.store.config().patchClashConfig;
    bool wantedTun = settings.tun.enable;
    // Asks only when TUN is wanted but not yet applied. Once a send with TUN on is accepted, later
    // sends skip the question; an accepted send with TUN off stores false, so switching it on
    // again asks anew.
    if (wantedTun && !m_appliedTunEnable) {
        QCoro::Task<AuthorizeCode> ask = deps.authorizeCore();
        const AuthorizeCode code = co_await ask;
        if (!self)
            co_return;
        switch (code) {
        case AuthorizeCode::none:
            break;
        case AuthorizeCode::success:
            // The helper service was just registered: the engine starts again
            // under it, and the restart applies the profile anew (after this
            // run, so the two never overlap).
            m_appliedTunEnable = true;
            // The flag is set before the signal, so the apply after the restart does not ask
            // again. This run ends without an exception, although no configuration was sent and
            // m_appliedProfileModified keeps its old value.
            emit engineRestartNeeded();
            co_return;
        case AuthorizeCode::error:
            // The settings keep TUN on; it counts as not applied, so the next
            // send asks again.
            wantedTun = false;
            break;
        }
    }

    if (deps.store.config().appSetting.openLogs)
        deps.core.startLog();
    else
        deps.core.stopLog();
    const UpdateConfigParams params = deps.engineParams.getUpdateConfigParams(isPatch);
    QCoro::Task<QString> update = deps.core.updateConfig(params);
    const QString answer = co_await update;
    if (!self)
        co_return;
    // An empty answer means accepted. Throwing before the assignments below keeps them describing
    // the last configuration the engine took.
    if (!answer.isEmpty())
        throw ConfigRejected(answer.toStdString());
    m_appliedTunEnable = wantedTun;
    m_appliedProfileModified = storedModified(profile);
}

std::optional<std::int64_t>
ConfigApplier::storedModified(const std::optional<Profile> &profile) const {
    if (!profile)
        return std::nullopt;
    return ProfileFiles(m_runtime.deps().paths.profilesDir).lastModifiedMicros(profile->id);
}

} // namespace tw
