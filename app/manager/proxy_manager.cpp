/*
 * Subscribes to the derived proxy state and answers each value with one plug-in call, either start
 * or stop, run in the background.
 */
#include "manager/proxy_manager.h"

#include "log/spawn_logged.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "system/proxy_plugin.h"

namespace tw {

ProxyManager::ProxyManager(AppStore &store, ProxyPlugin &plugin, QObject *parent)
    : QObject(parent)
    , m_plugin(plugin) {
    // The first call happens inside this constructor, so m_plugin must already be set, as the
    // initialiser list ensures.
    store.derived().proxyState().subscribe(
        this, [this](const ProxyState &state) { updateProxy(state); }, {.fireImmediately = true});
}

// Both flags are needed: started with the switch off, or the switch on while stopped, each lead to
// stopProxy().
void ProxyManager::updateProxy(const ProxyState &state) {
    // The plug-in's answer is not looked at here; a failure is logged.
    if (state.isStart && state.systemProxy)
        spawnLogged(ignoringResult(m_plugin.startProxy(state.port, state.bassDomain)),
                    QStringLiteral("setting the system proxy"));
    else
        spawnLogged(ignoringResult(m_plugin.stopProxy()),
                    QStringLiteral("clearing the system proxy"));
}

} // namespace tw
