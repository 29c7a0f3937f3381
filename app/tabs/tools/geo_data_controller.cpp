/*
 * Keeps the download addresses of the geo-data files and runs their downloads, leaving all display
 * to callbacks given by the owner. sync() refuses without an address, otherwise marks itself
 * updating, awaits the engine and reports a failure. editAddress() awaits the dialog, checks the
 * text and writes it into the store's config, from which address() reads it back. Both are
 * coroutines that may outlive the controller, so they test a guarded pointer after the long waits
 * before touching members.
 */
#include "tabs/tools/geo_data_controller.h"

#include "common/string_ext.h"
#include "controller/engine_tools.h"
#include "l10n/app_localizations.h"
#include "models/clash_config.h"
#include "models/common_records.h"
#include "models/core.h"
#include "providers/app_store.h"

#include <QPointer>

#include <stdexcept>

namespace tw {

namespace {
const QString kInvalidUrl = QStringLiteral("Invalid url");
} // namespace

const QList<GeoItem> &geoItems() {
    static const QList<GeoItem> items = {
        {QStringLiteral("GeoIp"), QStringLiteral("geoip"), QStringLiteral("GeoIP.dat")},
        {QStringLiteral("GeoSite"), QStringLiteral("geosite"), QStringLiteral("GeoSite.dat")},
        {QStringLiteral("MMDB"), QStringLiteral("mmdb"), QStringLiteral("geoip.metadb")},
        {QStringLiteral("ASN"), QStringLiteral("asn"), QStringLiteral("ASN.mmdb")},
    };
    return items;
}

// An unknown key gives an empty string, which sync() treats as a missing address.
QString geoUrlFor(const GeoXUrl &urls, const QString &key) {
    if (key == QLatin1String("mmdb"))
        return urls.mmdb;
    if (key == QLatin1String("asn"))
        return urls.asn;
    if (key == QLatin1String("geoip"))
        return urls.geoip;
    if (key == QLatin1String("geosite"))
        return urls.geosite;
    return {};
}

// The record is taken by value, so the caller's own stays as it was; an unknown key returns it
// unchanged.
GeoXUrl withGeoUrl(GeoXUrl urls, const QString &key, const QString &url) {
    if (key == QLatin1String("mmdb"))
        urls.mmdb = url;
    else if (key == QLatin1String("asn"))
        urls.asn = url;
    else if (key == QLatin1String("geoip"))
        urls.geoip = url;
    else if (key == QLatin1String("geosite"))
        urls.geosite = url;
    return urls;
}

GeoDataController::GeoDataController(const Parts &parts, GeoItem item, Window window,
                                     QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_item(std::move(item))
    , m_window(std::move(window)) {}

QString GeoDataController::address() const {
    return geoUrlFor(m_parts.store->config().patchClashConfig.geoXUrl, m_item.key);
}

void GeoDataController::setUpdating(bool updating) {
    m_state.updating = updating;
    emit changed();
}

QCoro::Task<void> GeoDataController::sync() {
    if (m_state.updating)
        co_return;
    if (address().isEmpty()) {
        // Without an address the engine would have nothing to download from;
        // the customer typed nothing, so the message says what is missing.
        auto refusing = m_window.tell(appLocalizations().noDownloadAddress());
        co_await refusing;
        co_return;
    }
    // Deleting the controller during the download leaves this coroutine running, and this pointer
    // then turns null.
    QPointer<GeoDataController> self(this);
    setUpdating(true);
    UpdateGeoDataParams params;
    params.geoType = m_item.label;
    params.geoName = m_item.fileName;
    // The exception is held until after the try block, so success and failure share the same
    // steps: check that the controller lives, clear the flag, then report.
    std::exception_ptr failure;
    try {
        auto updating = m_parts.engine->updateGeoData(params);
        const QString answer = co_await updating;
        // The engine answers with an error text, empty on success; throwing sends it down the same
        // path as an exception from the call.
        if (!answer.isEmpty())
            throw std::runtime_error(answer.toStdString());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    setUpdating(false);
    if (failure)
        m_window.report(failure);
}

QCoro::Task<void> GeoDataController::editAddress() {
    QPointer<GeoDataController> self(this);
    const QString current = address();
    // A build without default addresses has nothing to reset to.
    const QString byDefault = geoUrlFor(GeoXUrl{}, m_item.key);
    auto asking = m_window.askAddress(
        current, byDefault.isEmpty() ? std::nullopt : std::optional<QString>(byDefault));
    const std::optional<QString> text = co_await asking;
    // The order matters: a cancelled dialog gives no value, which must be ruled out before it is
    // dereferenced. An unchanged address ends here too, without a store update.
    if (!self || !text || *text == current)
        co_return;
    if (!isUrl(*text)) {
        auto refusing = m_window.tell(kInvalidUrl);
        co_await refusing;
        co_return;
    }
    const QString key = m_item.key;
    const QString url = *text;
    m_parts.store->patchClashConfig().updateState(
        [key, url](const ClashConfig &config) -> std::optional<ClashConfig> {
            // The whole config is copied and one address replaced, so the other settings and the
            // other three addresses carry over.
            ClashConfig next = config;
            next.geoXUrl = withGeoUrl(next.geoXUrl, key, url);
            return next;
        });
}

} // namespace tw
