// The engine configuration record: kebab-case keys, defaults, tolerant parts
// and the failures that reject the whole record.
#include "json_text.h"
#include "models/clash_config.h"
#include "models/config.h"

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

// Either a whole record comes back or JsonReadError is thrown, so tests can compare complete
// records or assert on the throw.
ClashConfig readClash(const char *text) {
    return ClashConfig::fromJson(parse(text));
}

} // namespace

TEST(ClashConfig, EmptyObjectGivesTheDefaultsAndWritesAll19Keys) {
    const ClashConfig c = readClash("{}");
    // The reader's fallbacks and the record's own initial values must agree. A default changed in
    // only one of the two places fails here.
    EXPECT_EQ(c, ClashConfig{});
    const Json j = c.toJson();
    std::vector<std::string> keys;
    for (const auto &[k, v] : j.items())
        keys.push_back(k);
    // Vectors compare position by position, so the order of the keys is fixed as well as their
    // number. Moving a key in the writer fails this just as dropping one does.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "mixed-port", "mode", "allow-lan", "log-level", "ipv6", "find-process-mode",
                        "keep-alive-interval", "unified-delay", "tcp-concurrent", "tun", "dns",
                        "geox-url", "geodata-loader", "proxy-groups", "rule", "global-ua",
                        "external-controller", "hosts", "secret"}));
    // An unset optional is written as null and not left out, which keeps the key count at 19
    // whatever is set.
    EXPECT_TRUE(j["global-ua"].is_null());
    EXPECT_EQ(j["secret"], "");
    // The controller's secret travels in JSON but never in the text form (logs).
    const ClashConfig withSecret = copyWith(c, [](ClashConfig &x) { x.secret = "s3cr3t"; });
    EXPECT_EQ(withSecret.toJson()["secret"], "s3cr3t");
    EXPECT_FALSE(toString(withSecret).contains("s3cr3t"));
    EXPECT_EQ(j["external-controller"], "");
    EXPECT_EQ(j["mixed-port"], 7890);
    EXPECT_EQ(j["log-level"], "silent");
    EXPECT_EQ(j["find-process-mode"], "off");
    EXPECT_EQ(j["geodata-loader"], "memconservative");
    // Comparing the dumped text also pins the key order inside the part and shows that empty lists
    // are written as [].
    EXPECT_EQ(
        j["tun"].dump(),
        R"({"enable":false,"device":"Tidewell","stack":"gvisor","dns-hijack":["any:53"],"route-address":[]})");
    EXPECT_EQ(j["dns"]["enhanced-mode"], "fake-ip");
    EXPECT_EQ(j["dns"]["fake-ip-range"], "198.18.0.1/16");
    EXPECT_EQ(j["dns"]["fallback-filter"]["ipcidr"], parse(R"(["240.0.0.0/4"])"));
    EXPECT_EQ(j["dns"]["proxy-server-nameserver"][0], j["dns"]["nameserver"][0]);
    // The text form uses member names such as mixedPort and type-qualified enum values, not the
    // kebab-case keys of the JSON.
    EXPECT_TRUE(toString(c).startsWith("ClashConfig(mixedPort: 7890, mode: Mode.rule, "));
    // The temporary string behind c_str() lives until the end of the full expression, so the
    // pointer stays valid while readClash parses it.
    EXPECT_EQ(readClash(c.toJson().dump().c_str()), c);
}

TEST(ClashConfig, DefaultsHaveTheirShape) {
    const Dns d;
    EXPECT_EQ(d.defaultNameserver.size(), 1);
    EXPECT_EQ(d.fakeIpFilter.size(), 2);
    EXPECT_EQ(d.fakeIpFilter.first(), "*.lan");
    // This one is an ASSERT because the next two lines index into the key list and need at least
    // three entries.
    ASSERT_EQ(d.nameserverPolicy.size(), 3);
    EXPECT_EQ(d.nameserverPolicy.keys().at(2), "geosite:cn");
    EXPECT_TRUE(d.nameserverPolicy.keys().at(1).startsWith("+."));
    EXPECT_EQ(d.nameserver.size(), 2);
    EXPECT_EQ(d.fallback.size(), 2);
    for (const auto &f : d.fallback)
        EXPECT_TRUE(f.startsWith("tls://"));
    EXPECT_EQ(d.proxyServerNameserver, QList<QString>{d.nameserver.first()});
    EXPECT_EQ(d.fallbackFilter.domain.size(), 3);
}

TEST(ClashConfig, GeoDataAddressesComeFromTheBuildOrStayEmpty) {
    // QStringLiteral accepts only a string literal, so the build must define the macro as a quoted
    // string, empty when there is no address. Both branches below are compiled, but a given build
    // runs just one of them.
    const QString base = QStringLiteral(TIDEWELL_GEODATA_BASE_URL);
    const GeoXUrl g;
    if (base.isEmpty()) {
        // Nothing invented: no address, and none in the stored default.
        for (const QString &address : {g.mmdb, g.asn, g.geoip, g.geosite})
            EXPECT_EQ(address, QString());
        const Json stored = toJson(Config{});
        EXPECT_EQ(stored["patchClashConfig"]["geox-url"],
                  Json::parse(R"({"mmdb":"","asn":"","geoip":"","geosite":""})"));
    } else {
        // A real address: no placeholder of a domain that can never resolve.
        EXPECT_FALSE(base.contains(u".invalid")) << base.toStdString();
        // The file name is appended with nothing in between, so the base has to bring its own
        // trailing separator.
        EXPECT_EQ(g.mmdb, base + "geoip.metadb");
        EXPECT_EQ(g.asn, base + "GeoLite2-ASN.mmdb");
        EXPECT_EQ(g.geoip, base + "geoip.dat");
        EXPECT_EQ(g.geosite, base + "geosite.dat");
    }
}

TEST(ClashConfig, ReadsValuesAndTruncatesNumbers) {
    const ClashConfig c = readClash(R"({
        "mixed-port": 7891.9, "mode": "global", "allow-lan": true, "log-level": "debug",
        "find-process-mode": "always", "keep-alive-interval": -15.7,
        "geodata-loader": "standard", "rule": ["MATCH,DIRECT"], "global-ua": "ua/1",
        "external-controller": "127.0.0.1:9090", "hosts": {"a.lan": "10.0.0.2"}
    })");
    // 7891.9 becomes 7891. Rounding to the nearest number would give 7892.
    EXPECT_EQ(c.mixedPort, 7891);
    EXPECT_EQ(c.mode, Mode::global);
    EXPECT_TRUE(c.allowLan);
    EXPECT_EQ(c.logLevel, LogLevel::debug);
    EXPECT_EQ(c.findProcessMode, FindProcessMode::always);
    // The negative case separates truncation from flooring: -15.7 goes toward zero to -15, where a
    // floor would give -16.
    EXPECT_EQ(c.keepAliveInterval, -15);
    EXPECT_EQ(c.geodataLoader, GeodataLoader::standard);
    EXPECT_EQ(c.rule, QList<QString>{"MATCH,DIRECT"});
    EXPECT_EQ(c.globalUa, QString("ua/1"));
    EXPECT_EQ(c.externalController, ExternalControllerStatus::open);
    EXPECT_EQ(c.hosts.value("a.lan"), "10.0.0.2");
}

// This key is more lenient than the other enums: unknown text, empty text and wrong case give off
// and do not throw. The leniency covers text only, since a number under the same key still rejects
// the record.
TEST(ClashConfig, FindProcessModeReadsAnyOtherTextAsOff) {
    for (const char *text : {R"({"find-process-mode":"strict"})", R"({"find-process-mode":""})",
                             R"({"find-process-mode":"Always"})"})
        EXPECT_EQ(readClash(text).findProcessMode, FindProcessMode::off) << text;
}

TEST(ClashConfig, WholeReadFails) {
    // Each text holds a single fault. Enum names are matched with their case, so "Rule" fails, and
    // a value of the wrong JSON kind is not converted, so "7890" is no port and 1 is no boolean. A
    // group needs both name and type, and its type must be the engine's spelling, not the
    // enumerator's. A part such as tun that is not an object also rejects everything, whereas a
    // fault inside that object resets the part alone.
    const char *cases[] = {
        R"({"mode":"Rule"})",
        R"({"mode":"script"})",
        R"({"log-level":"verbose"})",
        R"({"geodata-loader":"fast"})",
        R"({"external-controller":"0.0.0.0:9090"})",
        R"({"external-controller":"127.0.0.1:9091"})",
        R"({"mixed-port":"7890"})",
        R"({"allow-lan":1})",
        R"({"find-process-mode":0})",
        R"({"tun":[]})",
        R"({"dns":"on"})",
        R"({"geox-url":5})",
        R"({"proxy-groups":[1]})",
        R"({"proxy-groups":{}})",
        R"({"proxy-groups":[{"type":"select"}]})",
        R"({"proxy-groups":[{"name":"g"}]})",
        R"({"proxy-groups":[{"name":"g","type":"URLTest"}]})",
        R"({"proxy-groups":[{"name":"g","type":"select","proxies":"a"}]})",
        R"({"proxy-groups":[{"name":"g","type":"select","lazy":"no"}]})",
        R"({"rule":[1]})",
        R"({"hosts":{"a":1}})",
        R"({"global-ua":3})",
        R"([])",
    };
    for (const char *c : cases) {
        EXPECT_THROW(readClash(c), JsonReadError) << c;
    }
}

TEST(ClashConfig, AnUnknownControllerAddressNamesEveryAcceptedOne) {
    // EXPECT_THROW cannot look into the exception, so the kind and message are checked in a catch
    // block. The ADD_FAILURE after the call stops the test from passing when nothing is thrown.
    try {
        readClash(R"({"external-controller":"0.0.0.0:9090"})");
        ADD_FAILURE() << "an unknown address was read";
    } catch (const JsonReadError &e) {
        EXPECT_EQ(e.kind(), JsonReadError::Kind::BadEnum);
        // The empty name (closed) is listed too, before the open address.
        EXPECT_TRUE(std::string(e.what()).ends_with("supported values: , 127.0.0.1:9090"))
            << e.what();
    }
}

TEST(ClashConfig, BadPartsResetOnlyThemselves) {
    // Every part here is an object with one unreadable member, beside a port that must survive.
    const ClashConfig c = readClash(R"({
        "mixed-port": 1234,
        "tun": {"enable": true, "stack": "lwip"},
        "dns": {"enable": false, "fallback-filter": {"geoip": "yes"}},
        "geox-url": {"mmdb": 5}
    })");
    EXPECT_EQ(c.mixedPort, 1234);
    EXPECT_EQ(c.tun, Tun{});
    // The text said true and that value was readable, yet it is gone: one bad member discards its
    // readable neighbours in the same part.
    EXPECT_FALSE(c.tun.enable);
    // The fault sits one level deeper, in fallback-filter, but the reset reaches the whole dns
    // part, so "enable": false is lost too.
    EXPECT_EQ(c.dns, Dns{});
    EXPECT_EQ(c.geoXUrl, GeoXUrl{});

    // Null parts are the defaults too.
    EXPECT_EQ(readClash(R"({"tun":null,"dns":null,"geox-url":null})"), ClashConfig{});
    // Called directly, the part readers turn null or a list into defaults. Inside a record only
    // null is treated that way, and "tun":[] throws.
    EXPECT_EQ(Tun::safeFormJson(Json()), Tun{});
    EXPECT_EQ(Dns::safeDnsFromJson(parse("[1]")), Dns{});
}

TEST(ClashConfig, PartsKeepWhatTheyRead) {
    const ClashConfig c = readClash(R"({
        "tun": {"enable": true, "stack": "mixed", "route-address": ["0.0.0.0/1"]},
        "dns": {"enable": false},
        "geox-url": {"mmdb": "https://mirror/geoip.metadb"}
    })");
    EXPECT_TRUE(c.tun.enable);
    EXPECT_EQ(c.tun.stack, TunStack::mixed);
    EXPECT_EQ(c.tun.routeAddress, QList<QString>{"0.0.0.0/1"});
    EXPECT_EQ(c.tun.dnsHijack, QList<QString>{"any:53"});

    // Changing one member of a default Dns and comparing the whole shows that the keys missing
    // from the text took their defaults.
    Dns expected;
    expected.enable = false;
    EXPECT_EQ(c.dns, expected);
    EXPECT_EQ(c.dns.nameserverPolicy.size(), 3);

    EXPECT_EQ(c.geoXUrl.mmdb, "https://mirror/geoip.metadb");
    EXPECT_EQ(c.geoXUrl.asn, GeoXUrl::defaultAsn());

    const Dns d = Dns::safeDnsFromJson(
        parse(R"({"enhanced-mode":"redir-host","fallback-filter":{"geoip-code":"US"}})"));
    EXPECT_EQ(d.enhancedMode, DnsMode::redirHost);
    // Defaults also fill in per member inside the nested filter: geoip-code is replaced while the
    // unmentioned geosite keeps its list.
    EXPECT_EQ(d.fallbackFilter.geoipCode, "US");
    EXPECT_EQ(d.fallbackFilter.geosite, QList<QString>{"gfw"});
    EXPECT_EQ(Dns::safeDnsFromJson(parse(R"({"enhanced-mode":"fakeIp"})")), Dns{});
}

TEST(ClashConfig, ProxyGroupRoundTripsWithEngineNames) {
    const Json in = parse(R"({"name":"Auto","type":"url-test","proxies":["a","b"],"use":null,
        "interval":300.5,"lazy":true,"url":"https://t","timeout":null,"max-failed-times":3,
        "filter":"HK","expected-filter":"test","exclude-type":"direct","expected-status":204,
        "hidden":false,"icon":null})");
    const ProxyGroup g = fromJson<ProxyGroup>(in);
    EXPECT_EQ(g.type, GroupType::URLTest);
    EXPECT_EQ(g.interval, 300);
    // The member is called excludeFilter but its JSON key is "expected-filter". The writer must
    // use the same key, as checked below, or the filter is lost on the next read.
    EXPECT_EQ(g.excludeFilter, QString("test"));
    EXPECT_FALSE(g.use.has_value());
    const Json out = tw::toJson(g);
    EXPECT_EQ(out["type"], "url-test");
    EXPECT_EQ(out["expected-filter"], "test");
    EXPECT_FALSE(out.contains("exclude-filter"));
    // The comparison is between records and not JSON texts, because the input's 300.5 was already
    // cut to 300 by the first read.
    EXPECT_EQ(fromJson<ProxyGroup>(out), g);

    struct Case {
        GroupType type;
        const char *name;
    };
    for (const Case c :
         {Case{GroupType::Selector, "select"}, Case{GroupType::URLTest, "url-test"},
          Case{GroupType::Fallback, "fallback"}, Case{GroupType::LoadBalance, "load-balance"},
          Case{GroupType::Relay, "relay"}}) {
        // Name and type are the two required members, so this is the smallest group that can be
        // read back.
        ProxyGroup p;
        p.name = "g";
        p.type = c.type;
        EXPECT_EQ(tw::toJson(p)["type"], c.name);
        EXPECT_EQ(fromJson<ProxyGroup>(tw::toJson(p)), p);
    }

    ClashConfig config;
    config.proxyGroups = {g};
    EXPECT_EQ(ClashConfig::fromJson(config.toJson()), config);
}

TEST(ClashConfig, CopyWith) {
    ClashConfig c;
    c.globalUa = "ua";
    // The callback edits a copy, so an optional can be cleared as well as set.
    const ClashConfig cleared = copyWith(c, [](ClashConfig &r) { r.globalUa.reset(); });
    EXPECT_FALSE(cleared.globalUa.has_value());
    EXPECT_EQ(copyWith(c, [](ClashConfig &) {}), c);
    const ClashConfig tun = copyWith(c, [](ClashConfig &r) { r.tun.enable = true; });
    EXPECT_TRUE(tun.tun.enable);
    EXPECT_EQ(tun.globalUa, QString("ua"));
    // Editing one nested member leaves its neighbours in the same part as they were.
    EXPECT_EQ(tun.tun.device, "Tidewell");
}
