/*
 * Supplies the default values and the JSON readers behind the engine settings. Two strictness
 * levels meet here: the safe readers turn any failure into a default part, while the part codecs
 * first insist on an object and throw otherwise. Both end in readOrDefault, which logs what it
 * resets. The enumeration codecs map names to values, and ClashConfig's own pair hands over to the
 * general record functions.
 */
#include "models/clash_config.h"

#include <QLoggingCategory>

namespace tw {

Q_LOGGING_CATEGORY(lcClashConfig, "tw.models.clashconfig")

namespace {

// Builds of the app may point these elsewhere; they are settings, not behaviour.
const QString kDomesticDoh = QStringLiteral("https://doh.pub/dns-query");
// Used in the default nameserver list only, while the address above also serves the policy and the
// proxy-server default.
const QString kDomesticDoh2 = QStringLiteral("https://dns.alidns.com/dns-query");
// Where the geo-data files are published: a build setting
// (TIDEWELL_GEODATA_BASE_URL), so release builds name their own mirror.
// Without it the addresses stay empty rather than invented.
const QString kGeoDataRelease = QStringLiteral(TIDEWELL_GEODATA_BASE_URL);

// The two pieces are joined as they are, so the base address must bring its own trailing slash.
QString geoDataAddress(const char *file) {
    return kGeoDataRelease.isEmpty() ? QString() : kGeoDataRelease + QLatin1String(file);
}

// Runs a tolerant part reader: any failure gives the part's default.
template <class R> R readOrDefault(const Json &j, const char *part) {
    // Null counts as "not set" and gives the default without a warning.
    if (j.is_null())
        return R{};
    // The part is read as a unit: one bad value inside discards its good values too, but the
    // exception goes no further, so the other parts survive.
    try {
        return recordFromJson<R>(j);
    } catch (const std::exception &e) {
        qCWarning(lcClashConfig, "Unreadable \"%s\" settings reset to defaults: %s", part,
                  e.what());
        return R{};
    }
}

template <class R> R readPart(const Json &j, const char *part) {
    // This throw is outside the tolerant reader, so a number, a list or a null handed in here
    // fails the caller's whole read.
    if (!j.is_object())
        throwWrongType(JsonKind::object, j);
    return readOrDefault<R>(j, part);
}

} // namespace

FindProcessMode FindProcessModeCodec::read(const Json &j) {
    if (!j.is_string())
        throwWrongType(JsonKind::text, j);
    // The match is exact, so "Always" reads as off. The kind check above must come first, as
    // get_ref throws on anything but a string.
    return j.get_ref<const std::string &>() == "always" ? FindProcessMode::always
                                                        : FindProcessMode::off;
}

QString profileGroupTypeName(GroupType type) {
    switch (type) {
    case GroupType::Selector:
        return QStringLiteral("select");
    case GroupType::URLTest:
        return QStringLiteral("url-test");
    case GroupType::Fallback:
        return QStringLiteral("fallback");
    case GroupType::LoadBalance:
        return QStringLiteral("load-balance");
    case GroupType::Relay:
        return QStringLiteral("relay");
    }
    // Reached only by a value outside the enumeration, which is then written as a selector.
    return QStringLiteral("select");
}

Json ProfileGroupTypeCodec::write(GroupType v) {
    return toStd(profileGroupTypeName(v));
}

GroupType ProfileGroupTypeCodec::read(const Json &j) {
    if (!j.is_string())
        throwWrongType(JsonKind::text, j);
    // A name error is rethrown as JsonReadError, so callers have one exception type to handle, and
    // the message quotes the rejected text.
    try {
        return groupTypeParseProfileType(jsonString(j));
    } catch (const EnumNameError &) {
        throw JsonReadError(JsonReadError::Kind::BadEnum,
                            "\"" + j.get<std::string>() +
                                "\" is not one of the supported values: select, url-test, "
                                "fallback, load-balance, relay");
    }
}

// Unlike TunPartCodec::read, this accepts any kind of JSON: a text or a list gives the default Tun
// and a warning.
Tun Tun::safeFormJson(const Json &j) {
    return readOrDefault<Tun>(j, "tun");
}

QList<QString> FallbackFilter::defaultDomain() {
    return {QStringLiteral("+.google.com"), QStringLiteral("+.facebook.com"),
            QStringLiteral("+.youtube.com")};
}

QList<QString> Dns::defaultDefaultNameserver() {
    return {QStringLiteral("223.5.5.5")};
}

QList<QString> Dns::defaultFakeIpFilter() {
    return {QStringLiteral("*.lan"), QStringLiteral("localhost.ptlogin2.qq.com")};
}

// A policy maps a domain pattern to the server that resolves it; the last entry covers a whole
// geosite category rather than one domain.
OrderedMap<QString, QString> Dns::defaultNameserverPolicy() {
    return {
        {QStringLiteral("www.baidu.com"), QStringLiteral("114.114.114.114")},
        {QStringLiteral("+.corp.internal"), QStringLiteral("10.0.0.1")},
        {QStringLiteral("geosite:cn"), kDomesticDoh},
    };
}

QList<QString> Dns::defaultNameserverList() {
    return {kDomesticDoh, kDomesticDoh2};
}

QList<QString> Dns::defaultFallback() {
    return {QStringLiteral("tls://8.8.4.4"), QStringLiteral("tls://1.1.1.1")};
}

QList<QString> Dns::defaultProxyServerNameserver() {
    return {kDomesticDoh};
}

Dns Dns::safeDnsFromJson(const Json &j) {
    return readOrDefault<Dns>(j, "dns");
}

// The four addresses share one base, so they are either all empty or all filled.
QString GeoXUrl::defaultMmdb() {
    return geoDataAddress("geoip.metadb");
}
QString GeoXUrl::defaultAsn() {
    return geoDataAddress("GeoLite2-ASN.mmdb");
}
QString GeoXUrl::defaultGeoip() {
    return geoDataAddress("geoip.dat");
}
QString GeoXUrl::defaultGeosite() {
    return geoDataAddress("geosite.dat");
}

GeoXUrl GeoXUrl::safeFormJson(const Json &j) {
    return readOrDefault<GeoXUrl>(j, "geox-url");
}

// The codecs from here on give each part its key name for the warning; the object check itself is
// shared in readPart.
Tun TunPartCodec::read(const Json &j) {
    return readPart<Tun>(j, "tun");
}
Dns DnsPartCodec::read(const Json &j) {
    return readPart<Dns>(j, "dns");
}
GeoXUrl GeoXUrlPartCodec::read(const Json &j) {
    return readPart<GeoXUrl>(j, "geox-url");
}

ClashConfig ClashConfig::fromJson(const Json &j) {
    // The tw:: prefix is needed: inside the class the plain name would find this member instead of
    // the template.
    return tw::fromJson<ClashConfig>(j);
}

Json ClashConfig::toJson() const {
    return tw::toJson(*this);
}

} // namespace tw
