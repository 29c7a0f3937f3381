/*
 * Brings profiles in from an address or a file, updates and deletes them, and has the engine
 * configuration applied when the current one is affected. An import runs inside HomeLoading, which
 * shows its failure, and reaches the store only through addProfile once it has succeeded.
 * Coroutines that use this object after a wait hold a QPointer and check it first. Work that
 * nobody awaits goes through ControllerRuntime::spawn, which logs its failures.
 */
#include "controller/profile_ops.h"

#include "common/error_text.h"
#include "controller/app_ui.h"
#include "controller/config_applier.h"
#include "controller/controller_runtime.h"
#include "controller/home_loading.h"
#include "controller/profile_sources.h"
#include "controller/proxy_selection.h"
#include "controller/run_control.h"
#include "controller/subscription_address.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/log.h"
#include "models/profile_files.h"
#include "providers/app_store.h"
#include "providers/delay_data_source.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tw {

// The collaborators are kept as references, so each must outlive this object.
ProfileOps::ProfileOps(ControllerRuntime &runtime, HomeLoading &loading, ProfileSources &sources,
                       ConfigApplier &applier, ProxySelection &selection, RunControl &runControl,
                       QObject *parent)
    : QObject(parent)
    , m_runtime(runtime)
    , m_loading(loading)
    , m_sources(sources)
    , m_applier(applier)
    , m_selection(selection)
    , m_runControl(runControl) {}

QString ProfileOps::importTitle() const {
    return appLocalizations().addProfile();
}

// The current id is copied before the profile is stored, so the choice below rests on the state
// before the import. When another profile is current, the new one is only stored.
void ProfileOps::addProfile(const Profile &profile) {
    AppStore &store = m_runtime.deps().store;
    const std::optional<QString> current = store.config().currentProfileId;
    store.profiles().setProfile(profile);
    if (!current) {
        // The new current profile is applied as the current one changes.
        store.currentProfileId().set(profile.id);
    } else if (*current == profile.id) {
        // An import replaced the current profile's text: the engine takes it
        // now, connected or not, so the proxies view shows its groups.
        m_applier.applyProfileDebounce(true);
    }
}

// Returns the downloaded profile without putting it in the store; the caller does that. No member
// is used after the wait, so there is no QPointer here.
QCoro::Task<Profile> ProfileOps::importFromAddress(QString url) {
    checkSubscriptionAddress(url);
    const ControllerDeps &deps = m_runtime.deps();
    const PanelAddresses panel = deps.panelAddresses ? deps.panelAddresses() : PanelAddresses{};
    const Profile profile = Profile::normal(std::nullopt, subscriptionImportAddress(url, panel));
    ProfileDownloader downloader = m_sources.downloaderFor(profile.id);
    QCoro::Task<Profile> update = downloader.update(profile);
    Profile updated = co_await update;
    co_return updated;
}

// Gives the new profile's id, or none when the home frame is not shown, the import failed or this
// object went away during it.
QCoro::Task<std::optional<QString>> ProfileOps::addProfileFormURL(QString url) {
    QPointer<ProfileOps> self(this);
    AppUi &ui = m_runtime.deps().ui;
    ui.popToFirstRoute();
    ui.toProfiles();
    if (!ui.isHomeShown())
        co_return std::nullopt;
    // Created only after the home check because the task starts at once. An exception thrown
    // inside it is kept in the task and comes out when runFor awaits it, so a refused address ends
    // in the failure dialog too.
    QCoro::Task<Profile> import = importFromAddress(url.trimmed());
    QCoro::Task<std::optional<Profile>> run = m_loading.runFor(std::move(import), importTitle());
    const std::optional<Profile> profile = co_await run;
    if (!self || !profile)
        co_return std::nullopt;
    addProfile(*profile);
    QCoro::Task<void> fix = m_selection.checkAndFixGlobalProxy();
    co_await fix;
    co_return profile->id;
}

// Each wait is followed by a check of `self`, since the next step goes through m_sources. It
// throws when this object is gone because the task has to yield a Profile and there is none to
// give.
QCoro::Task<Profile> ProfileOps::importFile(PickedFile file) {
    QPointer<ProfileOps> self(this);
    QCoro::Task<void> pause = m_runtime.wait(m_runtime.deps().timing.fileImportPause);
    co_await pause;
    if (!self)
        throw ProfileError(QStringLiteral("The import ended because the app is closing."));
    const Profile profile = Profile::normal(file.name);
    QCoro::Task<QByteArray> guard = m_sources.guarded(file.bytes, profile.id);
    const QByteArray bytes = co_await guard;
    if (!self)
        throw ProfileError(QStringLiteral("The import ended because the app is closing."));
    ProfileDownloader downloader = m_sources.downloaderFor(profile.id);
    // Saves the bytes that guarded returned, not file.bytes: the two may differ.
    QCoro::Task<Profile> save = downloader.saveFile(profile, bytes);
    Profile saved = co_await save;
    co_return saved;
}

// The file is picked before any navigation, so a cancelled pick or an empty file leaves the user
// on the same page without a message. A failed pick is logged and shown as a notifier, as the
// loading run has not begun yet.
QCoro::Task<void> ProfileOps::addProfileFormFile() {
    QPointer<ProfileOps> self(this);
    AppUi &ui = m_runtime.deps().ui;
    std::optional<PickedFile> file;
    try {
        QCoro::Task<std::optional<PickedFile>> pick = ui.pickFile();
        file = co_await pick;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        logDropped(QStringLiteral("picking a profile file"), failure);
        if (self)
            ui.showNotifier(describeError(failure));
        co_return;
    }
    if (!self || !file || file->bytes.isEmpty())
        co_return;
    ui.popToFirstRoute();
    ui.toProfiles();
    if (!ui.isHomeShown())
        co_return;
    QCoro::Task<Profile> import = importFile(*file);
    QCoro::Task<std::optional<Profile>> run = m_loading.runFor(std::move(import), importTitle());
    const std::optional<Profile> profile = co_await run;
    if (self && profile)
        addProfile(*profile);
}

void ProfileOps::setProfile(const Profile &profile) {
    m_runtime.deps().store.profiles().setProfile(profile);
}

void ProfileOps::setProfiles(const QList<Profile> &profiles) {
    m_runtime.deps().store.profiles().set(profiles);
}

// With no current profile the comparison is false, so the profile is stored and nothing is
// applied.
void ProfileOps::setProfileAndAutoApply(const Profile &profile) {
    setProfile(profile);
    if (m_runtime.deps().store.config().currentProfileId == profile.id)
        m_applier.applyProfileDebounce(true);
}

// A failed download passes to the caller before anything is stored, so the store keeps the profile
// it had.
QCoro::Task<void> ProfileOps::updateProfile(Profile profile) {
    QPointer<ProfileOps> self(this);
    ProfileDownloader downloader = m_sources.downloaderFor(profile.id);
    QCoro::Task<Profile> update = downloader.update(profile);
    Profile updated = co_await update;
    if (!self)
        co_return;
    // The copy passed in may carry the updating mark; it must not be stored with the finished
    // result.
    updated.isUpdating = false;
    setProfileAndAutoApply(updated);
}

// Updates the due profiles one after another. A failure is written to the app's log and the loop
// goes on with the next profile.
QCoro::Task<void> ProfileOps::autoUpdateProfiles() {
    QPointer<ProfileOps> self(this);
    // A copy of the list, because the store can change during the waits in the loop.
    const QList<Profile> profiles = m_runtime.deps().store.config().profiles;
    for (const Profile &profile : profiles) {
        if (!profile.autoUpdate)
            continue;
        // Due only when strictly more than the interval has passed: with a one-hour interval and a
        // last update at 10:00, the profile is skipped at 11:00 exactly and taken just after. One
        // that has no update date is due at once.
        if (profile.lastUpdateDate && !(profile.lastUpdateDate->addMicros(
                                            profile.autoUpdateDuration.count()) < m_runtime.now()))
            continue;
        if (profile.url.isEmpty())
            continue;
        std::exception_ptr failure;
        try {
            QCoro::Task<void> update = updateProfile(profile);
            co_await update;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure)
            m_runtime.deps().store.logs().addLog(Log(LogLevel::info, describeError(failure)));
    }
}

// The entry leaves the store first, so `remaining` cannot offer the deleted profile as the next
// current one. With A, B and C and A current, deleting A makes B current, while deleting B leaves
// A in place. The files are removed in spawned work, so a failure there is logged and does not
// hold up the switch.
QCoro::Task<void> ProfileOps::deleteProfile(QString id) {
    AppStore &store = m_runtime.deps().store;
    store.profiles().deleteProfileById(id);
    m_runtime.spawn(clearEffect(id), QStringLiteral("deleting the files of profile %1").arg(id));
    if (store.config().currentProfileId != id)
        co_return;
    const QList<Profile> &remaining = store.config().profiles;
    if (!remaining.isEmpty()) {
        store.currentProfileId().set(remaining.first().id);
        co_return;
    }
    // No profile is left: the current id is cleared before the disconnect is started.
    store.currentProfileId().set(std::nullopt);
    m_runtime.spawn(m_runControl.updateStatus(false),
                    QStringLiteral("disconnecting after the last profile was deleted"));
}

// The id becomes part of a file path, so one that fails the check never reaches ProfileFiles.
QCoro::Task<void> ProfileOps::clearEffect(QString id) {
    if (!isValidProfileId(id)) {
        commonPrint().log(
            QStringLiteral("No files deleted for profile id \"%1\": it is not a plain file name")
                .arg(id));
        co_return;
    }
    // Runs on a pool thread, so it captures the directory and the id by value and touches nothing
    // of this object. A ProfileFileError comes back as text and is thrown again as a ProfileError
    // after the wait, for spawn to log.
    auto work = [dir = m_runtime.deps().paths.profilesDir, id]() -> QString {
        try {
            ProfileFiles(dir).remove(id);
            return QString();
        } catch (const ProfileFileError &e) {
            return e.message();
        }
    };
    auto future = QtConcurrent::run(work);
    const QString error = co_await future;
    if (!error.isEmpty())
        throw ProfileError(error);
}

void ProfileOps::handleChangeProfile() {
    // Cleared before the apply starts, so delays measured under the previous profile are not shown
    // for the new one.
    m_runtime.deps().store.delayDataSource().set(DelayMap{});
    m_runtime.spawn(m_applier.applyProfile(false),
                    QStringLiteral("applying the new current profile"));
}

} // namespace tw
