#pragma once

// The customer's engine settings (ClashConfig) and its parts.
//
// The same JSON form, with the engine's kebab-case keys, is stored inside the
// app configuration (Config.patchClashConfig) and sent to the engine with every
// configuration update. Every key is written, a missing value as null.
//
// Readers: tw::fromJson<ClashConfig>(json) (or ClashConfig::fromJson) fails as
// a whole with JsonReadError on a wrong kind, a bad enumeration name or a bad
// proxy group. The "tun", "dns" and "geox-url" parts are read tolerantly: a bad
// value inside one of them resets that part to its default and keeps the rest.
// Changed copies: tw::copyWith(config, [](ClashConfig &c) { c.tun.enable = true; }).

#include "enum/enums.h"
#include "models/record.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace tw {

// "find-process-mode": any text that is not a known name reads as off.
struct FindProcessModeCodec : JsonCodec<FindProcessMode> {
    static FindProcessMode read(const Json &j);
};

// Group kinds as an engine configuration names them ("select", "url-test", ...),
// not their JSON names as the engine reports running groups.
struct ProfileGroupTypeCodec : JsonCodec<GroupType> {
    static Json write(GroupType v);
    static GroupType read(const Json &j);
};

// The configuration name of a group kind, the inverse of
// groupTypeParseProfileType: Selector -> "select", URLTest -> "url-test", ...
QString profileGroupTypeName(GroupType type);

struct Tun {
    bool enable = false;
    QString device = QStringLiteral("Tidewell");
    TunStack stack = TunStack::gvisor;
    QList<QString> dnsHijack = {QStringLiteral("any:53")};
    QList<QString> routeAddress;

    TW_RECORD(Tun)
    static auto fields() {
        return std::tuple{
            fieldKey("enable", "enable", &Tun::enable),
            fieldKey("device", "device", &Tun::device),
            fieldKey("stack", "stack", &Tun::stack),
            fieldKey("dnsHijack", "dns-hijack", &Tun::dnsHijack),
            fieldKey("routeAddress", "route-address", &Tun::routeAddress),
        };
    }

    // Null, a wrong kind or any bad value inside gives the default Tun.
    static Tun safeFormJson(const Json &j);
};

struct FallbackFilter {
    bool geoip = true;
    QString geoipCode = QStringLiteral("CN");
    QList<QString> geosite = {QStringLiteral("gfw")};
    QList<QString> ipcidr = {QStringLiteral("240.0.0.0/4")};
    QList<QString> domain = defaultDomain();

    static QList<QString> defaultDomain();

    TW_RECORD(FallbackFilter)
    static auto fields() {
        return std::tuple{
            fieldKey("geoip", "geoip", &FallbackFilter::geoip),
            fieldKey("geoipCode", "geoip-code", &FallbackFilter::geoipCode),
            fieldKey("geosite", "geosite", &FallbackFilter::geosite),
            fieldKey("ipcidr", "ipcidr", &FallbackFilter::ipcidr),
            fieldKey("domain", "domain", &FallbackFilter::domain),
        };
    }
};

struct Dns {
    bool enable = true;
    QString listen = QStringLiteral("0.0.0.0:1053");
    bool preferH3 = false;
    bool useHosts = true;
    bool useSystemHosts = true;
    bool respectRules = false;
    bool ipv6 = false;
    QList<QString> defaultNameserver = defaultDefaultNameserver();
    DnsMode enhancedMode = DnsMode::fakeIp;
    QString fakeIpRange = QStringLiteral("198.18.0.1/16");
    QList<QString> fakeIpFilter = defaultFakeIpFilter();
    OrderedMap<QString, QString> nameserverPolicy = defaultNameserverPolicy();
    QList<QString> nameserver = defaultNameserverList();
    QList<QString> fallback = defaultFallback();
    QList<QString> proxyServerNameserver = defaultProxyServerNameserver();
    FallbackFilter fallbackFilter;

    static QList<QString> defaultDefaultNameserver();
    static QList<QString> defaultFakeIpFilter();
    static OrderedMap<QString, QString> defaultNameserverPolicy();
    static QList<QString> defaultNameserverList();
    static QList<QString> defaultFallback();
    static QList<QString> defaultProxyServerNameserver();

    TW_RECORD(Dns)
    static auto fields() {
        return std::tuple{
            fieldKey("enable", "enable", &Dns::enable),
            fieldKey("listen", "listen", &Dns::listen),
            fieldKey("preferH3", "prefer-h3", &Dns::preferH3),
            fieldKey("useHosts", "use-hosts", &Dns::useHosts),
            fieldKey("useSystemHosts", "use-system-hosts", &Dns::useSystemHosts),
            fieldKey("respectRules", "respect-rules", &Dns::respectRules),
            fieldKey("ipv6", "ipv6", &Dns::ipv6),
            fieldKey("defaultNameserver", "default-nameserver", &Dns::defaultNameserver),
            fieldKey("enhancedMode", "enhanced-mode", &Dns::enhancedMode),
            fieldKey("fakeIpRange", "fake-ip-range", &Dns::fakeIpRange),
            fieldKey("fakeIpFilter", "fake-ip-filter", &Dns::fakeIpFilter),
            fieldKey("nameserverPolicy", "nameserver-policy", &Dns::nameserverPolicy),
            fieldKey("nameserver", "nameserver", &Dns::nameserver),
            fieldKey("fallback", "fallback", &Dns::fallback),
            fieldKey("proxyServerNameserver", "proxy-server-nameserver",
                     &Dns::proxyServerNameserver),
            fieldKey("fallbackFilter", "fallback-filter", &Dns::fallbackFilter),
        };
    }

    // Null, a wrong kind or any bad value inside (also in "fallback-filter")
    // gives the default Dns.
    static Dns safeDnsFromJson(const Json &j);
};

// Download locations of the engine's geo-data files.
struct GeoXUrl {
    QString mmdb = defaultMmdb();
    QString asn = defaultAsn();
    QString geoip = defaultGeoip();
    QString geosite = defaultGeosite();

    static QString defaultMmdb();
    static QString defaultAsn();
    static QString defaultGeoip();
    static QString defaultGeosite();

    TW_RECORD(GeoXUrl)
    static auto fields() {
        return std::tuple{
            fieldKey("mmdb", "mmdb", &GeoXUrl::mmdb),
            fieldKey("asn", "asn", &GeoXUrl::asn),
            fieldKey("geoip", "geoip", &GeoXUrl::geoip),
            fieldKey("geosite", "geosite", &GeoXUrl::geosite),
        };
    }

    // Null, a wrong kind or any bad value inside gives the default GeoXUrl.
    static GeoXUrl safeFormJson(const Json &j);
};

// An extra proxy group handed to the engine. No defaults: a missing key is none.
struct ProxyGroup {
    QString name;
    GroupType type = GroupType::Selector;
    std::optional<QList<QString>> proxies;
    std::optional<QList<QString>> use;
    std::optional<std::int64_t> interval;
    std::optional<bool> lazy;
    std::optional<QString> url;
    std::optional<std::int64_t> timeout;
    std::optional<std::int64_t> maxFailedTimes;
    std::optional<QString> filter;
    std::optional<QString> excludeFilter;
    std::optional<QString> excludeType;
    std::optional<std::int64_t> expectedStatus;
    std::optional<bool> hidden;
    std::optional<QString> icon;

    TW_RECORD(ProxyGroup)
    static auto fields() {
        return std::tuple{
            fieldKey("name", "name", &ProxyGroup::name, Required),
            fieldKey<ProfileGroupTypeCodec>("type", "type", &ProxyGroup::type, Required),
            fieldKey("proxies", "proxies", &ProxyGroup::proxies),
            fieldKey("use", "use", &ProxyGroup::use),
            fieldKey("interval", "interval", &ProxyGroup::interval),
            fieldKey("lazy", "lazy", &ProxyGroup::lazy),
            fieldKey("url", "url", &ProxyGroup::url),
            fieldKey("timeout", "timeout", &ProxyGroup::timeout),
            fieldKey("maxFailedTimes", "max-failed-times", &ProxyGroup::maxFailedTimes),
            fieldKey("filter", "filter", &ProxyGroup::filter),
            // The engine reads this exact key; stored configurations carry it too.
            fieldKey("excludeFilter", "expected-filter", &ProxyGroup::excludeFilter),
            fieldKey("excludeType", "exclude-type", &ProxyGroup::excludeType),
            fieldKey("expectedStatus", "expected-status", &ProxyGroup::expectedStatus),
            fieldKey("hidden", "hidden", &ProxyGroup::hidden),
            fieldKey("icon", "icon", &ProxyGroup::icon),
        };
    }
};

// "tun", "dns" and "geox-url" must be objects when present; their content is
// read by the part's tolerant reader.
struct TunPartCodec : JsonCodec<Tun> {
    static Tun read(const Json &j);
};
struct DnsPartCodec : JsonCodec<Dns> {
    static Dns read(const Json &j);
};
struct GeoXUrlPartCodec : JsonCodec<GeoXUrl> {
    static GeoXUrl read(const Json &j);
};

struct ClashConfig {
    std::int64_t mixedPort = 7890;
    Mode mode = Mode::rule;
    bool allowLan = false;
    LogLevel logLevel = LogLevel::silent;
    bool ipv6 = true;
    FindProcessMode findProcessMode = FindProcessMode::off;
    std::int64_t keepAliveInterval = 30;
    bool unifiedDelay = true;
    bool tcpConcurrent = true;
    Tun tun;
    Dns dns;
    GeoXUrl geoXUrl;
    GeodataLoader geodataLoader = GeodataLoader::memconservative;
    QList<ProxyGroup> proxyGroups;
    QList<QString> rule;
    std::optional<QString> globalUa;
    ExternalControllerStatus externalController = ExternalControllerStatus::close;
    OrderedMap<QString, QString> hosts;
    // The engine controller's secret: made when the controller is first
    // turned on, kept when it is turned off; empty when none was made. Never
    // part of the text form (logs).
    QString secret;

    TW_RECORD(ClashConfig)
    static auto fields() {
        return std::tuple{
            fieldKey("mixedPort", "mixed-port", &ClashConfig::mixedPort),
            fieldKey("mode", "mode", &ClashConfig::mode),
            fieldKey("allowLan", "allow-lan", &ClashConfig::allowLan),
            fieldKey("logLevel", "log-level", &ClashConfig::logLevel),
            fieldKey("ipv6", "ipv6", &ClashConfig::ipv6),
            fieldKey<FindProcessModeCodec>("findProcessMode", "find-process-mode",
                                           &ClashConfig::findProcessMode),
            fieldKey("keepAliveInterval", "keep-alive-interval", &ClashConfig::keepAliveInterval),
            fieldKey("unifiedDelay", "unified-delay", &ClashConfig::unifiedDelay),
            fieldKey("tcpConcurrent", "tcp-concurrent", &ClashConfig::tcpConcurrent),
            fieldKey<TunPartCodec>("tun", "tun", &ClashConfig::tun),
            fieldKey<DnsPartCodec>("dns", "dns", &ClashConfig::dns),
            fieldKey<GeoXUrlPartCodec>("geoXUrl", "geox-url", &ClashConfig::geoXUrl),
            fieldKey("geodataLoader", "geodata-loader", &ClashConfig::geodataLoader),
            fieldKey("proxyGroups", "proxy-groups", &ClashConfig::proxyGroups),
            fieldKey("rule", "rule", &ClashConfig::rule),
            fieldKey("globalUa", "global-ua", &ClashConfig::globalUa),
            fieldKey("externalController", "external-controller", &ClashConfig::externalController),
            fieldKey("hosts", "hosts", &ClashConfig::hosts),
            fieldKey("secret", "secret", &ClashConfig::secret, NoText),
        };
    }

    // Throws JsonReadError; the caller decides the fall-back.
    static ClashConfig fromJson(const Json &j);
    Json toJson() const;
};

} // namespace tw
