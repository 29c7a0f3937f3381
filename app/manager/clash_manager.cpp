/*
 * Carries engine messages into the app's state and state changes back to the engine. The
 * constructor registers it as a listener, subscribes to three states and, when a ClashService is
 * given, connects two of its signals; the listener overrides then pass each event to the part that
 * handles it. Engine calls are coroutines started through spawnLogged, so nothing here blocks on
 * an answer. Work that may finish late checks a QPointer before it touches its target.
 */
#include "manager/clash_manager.h"

#include "clash/clash_core.h"
#include "clash/clash_service.h"
#include "common/debouncer.h"
#include "controller/app_ops.h"
#include "controller/config_applier.h"
#include "controller/profile_ops.h"
#include "controller/proxy_selection.h"
#include "controller/run_control.h"
#include "log/spawn_logged.h"
#include "models/log.h"

namespace tw {

namespace {

// The state is taken by value because the subscriber's reference may be gone while the coroutine
// is still suspended; core stays a reference and must outlive the send.
[[nodiscard]] QCoro::Task<void> sendCoreState(ClashCore &core, CoreState state) {
    auto settingState = core.setState(state);
    co_await settingState;
}

} // namespace

ClashManager::ClashManager(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts)) {
    m_parts.messages.addListener(this);
    // The subscriptions capture pointers to the parts, not to this, and rely on each part
    // outliving the manager.
    ProfileOps *profileOps = &m_parts.profileOps;
    ConfigApplier *applier = &m_parts.applier;
    ClashCore *core = &m_parts.core;
    m_parts.currentProfileId.subscribe(
        this, [profileOps](const std::optional<QString> &) { profileOps->handleChangeProfile(); });
    m_parts.coreState.subscribe(this, [core](const CoreState &state) {
        spawnLogged(sendCoreState(*core, state), QStringLiteral("sending the core state"));
    });
    m_parts.clashConfigState.subscribe(
        this, [applier](const ClashConfigState &) { applier->updateClashConfigDebounce(); });
    if (ClashService *link = m_parts.link) {
        // The controller may go before the link: then nothing is told or restarted.
        QPointer<RunControl> runControl(&m_parts.runControl);
        // A copy of the callback lets the link handlers report without reading m_parts.
        const std::function<void(const QString &)> showNotifier = m_parts.showNotifier;
        connect(link, &ClashService::linkError, this,
                [runControl, showNotifier](const QString &text) {
                    if (!runControl)
                        return;
                    showNotifier(text);
                    spawnLogged(runControl->restartCore(), QStringLiteral("restarting the engine"));
                });
        connect(link, &ClashService::engineStartFailed, this,
                [runControl, showNotifier](const QString &text) {
                    if (runControl)
                        showNotifier(text);
                });
    }
}

// The messages object outlives the manager and would otherwise keep calling a destroyed listener.
ClashManager::~ClashManager() {
    m_parts.messages.removeListener(this);
}

void ClashManager::onLog(const Log &log) {
    m_parts.appOps.addLog(log);
    // Every line is stored, but only the error level also shows a message; a missing payload
    // becomes an empty text.
    if (log.logLevel() == LogLevel::error)
        m_parts.showNotifier(log.payload().value_or(QString()));
}

void ClashManager::onDelay(const Delay &delay) {
    m_parts.proxySelection.setDelay(delay);
    // The delay is stored at once and only the regrouping waits. Results at 0, 1 and 2 s lead to
    // one refresh at about 7 s, by which time the selection may be gone, hence the guarded
    // pointer.
    QPointer<ProxySelection> owner(&m_parts.proxySelection);
    m_parts.debouncer.call(
        DebounceTag::updateDelay,
        [owner] {
            if (owner)
                owner->updateGroupsDebounce();
        },
        kDelayQuiet);
}

void ClashManager::onRequest(const Connection &connection) {
    m_parts.requests.addRequest(connection);
}

void ClashManager::onLoaded(const QString &providerName) {
    spawnLogged(refreshProvider(providerName), QStringLiteral("reading a loaded provider"));
}

// The name is a copy, since onLoaded returns while the read is still pending.
QCoro::Task<void> ClashManager::refreshProvider(QString name) {
    QPointer<ClashManager> self(this);
    QCoro::Task<std::optional<ExternalProvider>> reading = m_parts.core.getExternalProvider(name);
    const std::optional<ExternalProvider> provider = co_await reading;
    // The manager may have been destroyed during the wait, and m_parts with it, so this test must
    // come before any member is used.
    if (!self)
        co_return;
    m_parts.providers.setProvider(provider);
    m_parts.proxySelection.updateGroupsDebounce();
}

} // namespace tw
