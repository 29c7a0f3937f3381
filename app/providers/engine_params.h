#pragma once

// The two parameter records the engine receives, built from the stored
// settings, and the User-Agent of subscription downloads and of every
// configuration sent to the engine.
//
// The first core state (sent when the engine is first initialised) carries
// the configured bypass domains; later ones, from the derived core state,
// carry an empty list.

#include "models/config.h"
#include "models/core_state.h"

#include <QPointer>
#include <QString>

namespace tw {

class AppStore;
class Request;

// CoreState: VPN settings, statistics switch, the current profile's label
// (else its id, else ""), the bypass domains of the network settings.
CoreState coreStateFor(const Config &config);
// UpdateConfigParams: the current profile id ("" without one); the engine
// settings with the TUN routes of the route mode (the fixed bypass-private
// list, or the stored routes for "config") and `ua` as the global UA; the
// current profile's choices, the DNS override and the test URL.
UpdateConfigParams updateConfigParamsFor(const Config &config, const QString &ua,
                                         bool isPatch = false);
// The engine settings' global UA when set, else the app's own
// ("Veltrane/v<version> clash-verge Platform/windows").
QString userAgentFor(const Config &config, const QString &appVersion);

class EngineParams {
public:
    EngineParams(AppStore &store, QString appVersion);

    CoreState getCoreState() const;
    UpdateConfigParams getUpdateConfigParams(bool isPatch = false) const;
    QString ua() const;

    // Subscription downloads read the User-Agent from the store at each
    // download (the app's own once the store is gone).
    void installUserAgent(Request &request) const;

private:
    QPointer<AppStore> m_store;
    QString m_appVersion;
};

} // namespace tw
