/*
 * Checks a subscription address and decides whether its domain is replaced by the panel's. The set
 * of known hosts is gathered from up to three sources, and an address is rewritten only if its
 * host is in that set. Hosts go through one helper on both sides, so they compare in the same
 * form.
 */
#include "controller/subscription_address.h"

#include "models/panel_records.h"
#include "panel/api_service.h"
#include "panel/config_service.h"
#include "panel/subscribe_url.h"
#include "profiles/profile_download.h"

#include <QUrl>

namespace tw {

namespace {

// Drops scheme, port and path and lower-cases the rest, so addresses that differ only in those
// match. Text without a host gives an empty string.
QString hostOf(const QString &address) {
    return QUrl(address).host().toLower();
}

void addHost(QList<QString> &hosts, const QString &host) {
    // An empty host must stay out of the list, since it identifies no panel; duplicates are
    // skipped too.
    if (!host.isEmpty() && !hosts.contains(host))
        hosts.append(host);
}

} // namespace

void checkSubscriptionAddress(const QString &url) {
    // Strict mode makes a malformed address invalid instead of letting QUrl repair it. Surrounding
    // spaces are removed first, so a pasted address with blanks still passes.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw ProfileError(
            QStringLiteral("Only http and https subscription addresses can be imported."));
    if (parsed.host().isEmpty())
        throw ProfileError(QStringLiteral("The subscription address has no host name."));
}

QString subscriptionImportAddress(const QString &url, const PanelAddresses &panel) {
    const QString host = hostOf(url);
    if (host.isEmpty() || !panel.knownHosts.contains(host))
        return url;
    return replaceSubscribeUrlDomain(url, panel.baseUrl);
}

PanelAddresses panelAddressesOf(const ApiService *api, const ConfigService *config,
                                const std::optional<SubscribeInfo> &subscription) {
    PanelAddresses panel;
    if (api && api->baseUrl()) {
        panel.baseUrl = api->baseUrl();
        addHost(panel.knownHosts, hostOf(*api->baseUrl()));
    }
    if (config && config->cachedConfig())
        for (const QString &listed : config->cachedConfig()->hosts)
            if (const std::optional<QString> base = ConfigService::normaliseHost(listed))
                addHost(panel.knownHosts, hostOf(*base));
    if (subscription && subscription->subscribeUrl)
        addHost(panel.knownHosts, hostOf(*subscription->subscribeUrl));
    return panel;
}

} // namespace tw
