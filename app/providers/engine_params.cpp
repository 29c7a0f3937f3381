/*
 * Builds the engine's two parameter records from a Config, and picks the User-Agent that goes with
 * them. The free functions do the work on a given Config; the class applies them to the store's
 * config at the time of each call, so nothing is cached and a changed setting shows in the next
 * result.
 */
#include "providers/engine_params.h"

#include "providers/app_store.h"
#include "providers/bypass_private_routes.h"
#include "providers/derived_rules.h"
#include "system/http_settings.h"
#include "system/request.h"

namespace tw {

CoreState coreStateFor(const Config &config) {
    CoreState state;
    state.vpnProps = config.vpnProps;
    state.onlyStatisticsProxy = config.appSetting.onlyStatisticsProxy;
    state.currentProfileName = rules::currentProfileName(config.currentProfile());
    state.bypassDomain = config.networkProps.bypassDomain;
    return state;
}

UpdateConfigParams updateConfigParamsFor(const Config &config, const QString &ua, bool isPatch) {
    UpdateConfigParams params;
    params.profileId = config.currentProfileId.value_or(QString());
    // This is a copy, so the routes and the User-Agent written below reach the engine but not the
    // stored settings.
    params.config = config.patchClashConfig;
    if (config.networkProps.routeMode == RouteMode::bypassPrivate)
        params.config.tun.routeAddress = bypassPrivateRouteAddress();
    params.config.globalUa = ua;
    params.params.isPatch = isPatch;
    const std::optional<Profile> profile = config.currentProfile();
    params.params.selectedMap = profile ? profile->selectedMap : OrderedMap<QString, QString>();
    params.params.overrideDns = config.overrideDns;
    params.params.testUrl = config.appSetting.testUrl;
    return params;
}

QString userAgentFor(const Config &config, const QString &appVersion) {
    const std::optional<QString> &globalUa = config.patchClashConfig.globalUa;
    // Only presence counts: a global value that is set but empty is still returned instead of the
    // app's own.
    return globalUa ? *globalUa : packageUa(appVersion);
}

EngineParams::EngineParams(AppStore &store, QString appVersion)
    : m_store(&store)
    , m_appVersion(std::move(appVersion)) {}

CoreState EngineParams::getCoreState() const {
    return coreStateFor(m_store->config());
}

UpdateConfigParams EngineParams::getUpdateConfigParams(bool isPatch) const {
    return updateConfigParamsFor(m_store->config(), ua(), isPatch);
}

QString EngineParams::ua() const {
    return m_store ? userAgentFor(m_store->config(), m_appVersion) : packageUa(m_appVersion);
}

void EngineParams::installUserAgent(Request &request) const {
    // The lambda captures copies rather than this, so it stays usable after the EngineParams
    // object is gone. The copied QPointer turns null when the store is destroyed.
    request.setUserAgentProvider([store = m_store, version = m_appVersion] {
        return store ? userAgentFor(store->config(), version) : packageUa(version);
    });
}

} // namespace tw
