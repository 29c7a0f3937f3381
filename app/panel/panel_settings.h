#pragma once

// Where the app looks for its remote configuration and update manifest.
// The values are build settings (CMake cache variables of the same names);
// an environment variable of the same name overrides each one for tests and
// local runs:
//   TIDEWELL_REMOTE_CONFIG_URL       https address of the raw configuration
//   TIDEWELL_REMOTE_CONFIG_DNS_NAME  DNS name whose TXT record holds it
//   TIDEWELL_DOH_ALIDNS_URL          first DNS-over-HTTPS resolver ("/resolve")
//   TIDEWELL_DOH_CLOUDFLARE_URL      second resolver ("/dns-query")
//   TIDEWELL_UPDATE_MANIFEST_URL     update manifest when no configuration is had

#include <QString>
#include <QStringList>

namespace tw {

struct PanelSettings {
    // Raw addresses first, DNS names after; empty entries are left out.
    QStringList configSources;
    QString aliDohUrl;
    QString cloudflareDohUrl;
    QString updateManifestUrl;
};

PanelSettings panelSettings();

} // namespace tw
