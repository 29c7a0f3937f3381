#pragma once

// The two parameter records that carry the stored configuration to the
// engine: the core state ("setState") and the configuration update
// ("updateConfig"). Both travel as JSON text in Action::data (paramsData).

#include "models/clash_config.h"
#include "models/config.h"
#include "models/core.h"

namespace tw {

struct CoreState {
    VpnProps vpnProps; // written in its stored form: its own keys stay camelCase
    bool onlyStatisticsProxy = false;
    QString currentProfileName; // the current profile's label, else its id, else ""
    QList<QString> bypassDomain;
    TW_RECORD(CoreState)
    static auto fields() {
        return std::tuple{
            fieldKey("vpnProps", "vpn-props", &CoreState::vpnProps),
            fieldKey("onlyStatisticsProxy", "only-statistics-proxy",
                     &CoreState::onlyStatisticsProxy),
            fieldKey("currentProfileName", "current-profile-name", &CoreState::currentProfileName),
            fieldKey("bypassDomain", "bypass-domain", &CoreState::bypassDomain),
        };
    }
};

struct UpdateConfigParams {
    QString profileId; // "" without a current profile
    ClashConfig config;
    ConfigExtendedParams params;
    TW_RECORD(UpdateConfigParams)
    static auto fields() {
        return std::tuple{
            fieldKey("profileId", "profile-id", &UpdateConfigParams::profileId),
            field("config", &UpdateConfigParams::config),
            field("params", &UpdateConfigParams::params),
        };
    }
};

} // namespace tw
