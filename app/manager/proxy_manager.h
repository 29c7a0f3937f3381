#pragma once

// The system proxy follows the proxy state: set to 127.0.0.1 and the
// engine's mixed port with the bypass list while the app is connected with
// the system-proxy switch on; otherwise the user's own setting is put back
// (the plug-in touches nothing when the app's setting is not in force, so
// the first call, made at launch before anything is connected, leaves a
// user's proxy alone). It acts at once for the state it finds when made and
// then on every change. The plug-in runs its calls in the order made.

#include <QObject>

namespace tw {

class AppStore;
class ProxyPlugin;
struct ProxyState;

class ProxyManager : public QObject {
    Q_OBJECT
public:
    ProxyManager(AppStore &store, ProxyPlugin &plugin, QObject *parent = nullptr);

private:
    void updateProxy(const ProxyState &state);

    ProxyPlugin &m_plugin;
};

} // namespace tw
