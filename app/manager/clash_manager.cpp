#include "manager/clash_manager.h"

#include "clash/clash_core.h"
#include "clash/clash_service.h"
#include "common/debouncer.h"
#include "controller/app_ops.h"
#include "controller/app_ui.h"
#include "controller/config_applier.h"
#include "controller/controller_parts.h"
#include "controller/controller_runtime.h"
#include "controller/profile_ops.h"
#include "controller/proxy_selection.h"
#include "controller/run_control.h"
#include "log/spawn_logged.h"
#include "models/log.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"

namespace tw {

namespace {

[[nodiscard]] QCoro::Task<void> sendCoreState(ClashCore &core, CoreState state) {
    auto settingState = core.setState(state);
    co_await settingState;
}

} // namespace

ClashManager::ClashManager(ControllerParts &controller, ClashMessage &messages, ClashCore &core,
                           Debouncer &debouncer, ClashService *link, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_messages(messages)
    , m_core(core)
    , m_debouncer(debouncer) {
    m_messages.addListener(this);
    AppStore &store = controller.runtime().deps().store;
    store.currentProfileId().subscribe(this, [this](const std::optional<QString> &) {
        m_controller.profileOps().handleChangeProfile();
    });
    store.derived().coreState().subscribe(this, [this](const CoreState &state) {
        spawnLogged(sendCoreState(m_core, state), QStringLiteral("sending the core state"));
    });
    store.derived().clashConfigState().subscribe(this, [this](const ClashConfigState &) {
        m_controller.applier().updateClashConfigDebounce();
    });
    if (link) {
        QPointer<ControllerParts> owner(&controller);
        connect(link, &ClashService::linkError, this, [owner](const QString &text) {
            if (!owner)
                return;
            owner->runtime().deps().ui.showNotifier(text);
            spawnLogged(owner->runControl().restartCore(), QStringLiteral("restarting the engine"));
        });
        connect(link, &ClashService::engineStartFailed, this, [owner](const QString &text) {
            if (owner)
                owner->runtime().deps().ui.showNotifier(text);
        });
    }
}

ClashManager::~ClashManager() {
    m_messages.removeListener(this);
}

void ClashManager::onLog(const Log &log) {
    m_controller.appOps().addLog(log);
    if (log.logLevel() == LogLevel::error)
        m_controller.runtime().deps().ui.showNotifier(log.payload().value_or(QString()));
}

void ClashManager::onDelay(const Delay &delay) {
    m_controller.proxySelection().setDelay(delay);
    QPointer<ProxySelection> owner(&m_controller.proxySelection());
    m_debouncer.call(
        DebounceTag::updateDelay,
        [owner] {
            if (owner)
                owner->updateGroupsDebounce();
        },
        kDelayQuiet);
}

void ClashManager::onRequest(const Connection &connection) {
    m_controller.runtime().deps().store.requests().addRequest(connection);
}

void ClashManager::onLoaded(const QString &providerName) {
    spawnLogged(refreshProvider(providerName), QStringLiteral("reading a loaded provider"));
}

QCoro::Task<void> ClashManager::refreshProvider(QString name) {
    QPointer<ClashManager> self(this);
    QCoro::Task<std::optional<ExternalProvider>> reading = m_core.getExternalProvider(name);
    const std::optional<ExternalProvider> provider = co_await reading;
    if (!self)
        co_return;
    m_controller.runtime().deps().store.providers().setProvider(provider);
    m_controller.proxySelection().updateGroupsDebounce();
}

} // namespace tw
