/*
 * Collects the remote-configuration sources and resolver addresses. Each value comes from its
 * environment variable when that is set, else from the macro compiled in, and the #ifndef defaults
 * apply only when the build defines none. The environment is read again on each panelSettings()
 * call.
 */
#include "panel/panel_settings.h"

#ifndef TIDEWELL_REMOTE_CONFIG_URL
#define TIDEWELL_REMOTE_CONFIG_URL ""
#endif
#ifndef TIDEWELL_REMOTE_CONFIG_DNS_NAME
#define TIDEWELL_REMOTE_CONFIG_DNS_NAME ""
#endif
#ifndef TIDEWELL_DOH_ALIDNS_URL
#define TIDEWELL_DOH_ALIDNS_URL "https://dns.alidns.com"
#endif
#ifndef TIDEWELL_DOH_CLOUDFLARE_URL
#define TIDEWELL_DOH_CLOUDFLARE_URL "https://cloudflare-dns.com"
#endif
#ifndef TIDEWELL_UPDATE_MANIFEST_URL
#define TIDEWELL_UPDATE_MANIFEST_URL ""
#endif

namespace tw {

namespace {
QString setting(const char *name, const char *builtIn) {
    // Being set is what counts, not having text: a variable holding only spaces trims to an empty
    // string and still replaces the built-in value.
    if (qEnvironmentVariableIsSet(name))
        return qEnvironmentVariable(name).trimmed();
    return QString::fromUtf8(builtIn).trimmed();
}
} // namespace

PanelSettings panelSettings() {
    PanelSettings s;
    const QString url = setting("TIDEWELL_REMOTE_CONFIG_URL", TIDEWELL_REMOTE_CONFIG_URL);
    const QString dns = setting("TIDEWELL_REMOTE_CONFIG_DNS_NAME", TIDEWELL_REMOTE_CONFIG_DNS_NAME);
    if (!url.isEmpty())
        s.configSources << url;
    if (!dns.isEmpty())
        s.configSources << dns;
    s.aliDohUrl = setting("TIDEWELL_DOH_ALIDNS_URL", TIDEWELL_DOH_ALIDNS_URL);
    s.cloudflareDohUrl = setting("TIDEWELL_DOH_CLOUDFLARE_URL", TIDEWELL_DOH_CLOUDFLARE_URL);
    s.updateManifestUrl = setting("TIDEWELL_UPDATE_MANIFEST_URL", TIDEWELL_UPDATE_MANIFEST_URL);
    return s;
}

} // namespace tw
