// The engine stand-in's reading of configurations and its delay values.
#include "standin_engine.h"
#include "standin_geodata.h"
#include "standin_profile.h"
#include "standin_request.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EngineStandin, ValidatesConfigurations) {
    struct Case {
        const char *text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"mode: rule\n", true},
        {"proxies:\n  - {name: A, type: ss}\nproxy-groups:\n  - {name: G, type: select, proxies: "
         "[A, DIRECT]}\n",
         true},
        {"proxies: [", false},                                                   // not YAML
        {"- a\n- b\n", false},                                                   // not a map
        {"proxies:\n  - {type: ss}\n", false},                                   // no name
        {"proxies:\n  - {name: A}\n", false},                                    // no type
        {"proxies:\n  - {name: A, type: ss}\n  - {name: A, type: ss}\n", false}, // duplicate
        {"proxy-groups:\n  - {name: G, type: magic, proxies: []}\n", false},     // unknown kind
        {"proxy-groups:\n  - {name: G, type: select, proxies: [Nowhere]}\n", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(standin::validateProfile(c.text).empty(), c.valid) << c.text;
}

TEST(EngineStandin, ShowsTypesAndGroupsAsAnEngineDoes) {
    const auto profile = standin::parseProfile(
        "mode: global\n"
        "proxies:\n  - {name: A, type: ss}\n  - {name: B, type: vmess}\n"
        "proxy-groups:\n"
        "  - {name: Auto, type: url-test, proxies: [A, B], url: 'http://t'}\n"
        "  - {name: Pick, type: select, proxies: [Auto, A, DIRECT], hidden: true, icon: i}\n"
        "proxy-providers:\n  p1: {type: http, url: 'http://x'}\n"
        "rule-providers:\n  r1: {type: file, path: ./r.yaml, payload: [a, b]}\n");
    EXPECT_EQ(profile.mode, "global");
    ASSERT_EQ(profile.proxies.size(), 2u);
    EXPECT_EQ(profile.proxies[0].type, "Shadowsocks");
    EXPECT_EQ(profile.proxies[1].type, "Vmess");
    ASSERT_EQ(profile.groups.size(), 2u);
    EXPECT_EQ(profile.groups[0].type, "URLTest");
    EXPECT_EQ(profile.groups[0].testUrl, "http://t");
    EXPECT_EQ(profile.groups[1].type, "Selector");
    EXPECT_TRUE(profile.groups[1].hidden);
    EXPECT_EQ(profile.groups[1].members, (std::vector<std::string>{"Auto", "A", "DIRECT"}));
    ASSERT_EQ(profile.providers.size(), 2u);
    EXPECT_EQ(profile.providers[0].vehicle, "HTTP");
    EXPECT_EQ(profile.providers[1].type, "Rule");
    EXPECT_EQ(profile.providers[1].count, 2);
}

TEST(EngineStandin, AGeoDataUpdateNeedsADownloadAddress) {
    const auto urls = nlohmann::ordered_json::parse(
        R"({"mmdb":"","asn":"https://m/asn.mmdb","geoip":"https://m/geoip.dat"})");
    EXPECT_EQ(standin::geoDataUpdateAnswer(urls, "geoip.metadb"),
              "no download address is set for geoip.metadb");
    EXPECT_EQ(standin::geoDataUpdateAnswer(urls, "ASN.mmdb"), "");
    EXPECT_EQ(standin::geoDataUpdateAnswer(urls, "GeoSite.dat"), ""); // the engine's default
    EXPECT_EQ(standin::geoDataUpdateAnswer(urls, "x.dat"), "unsupported geo data: x.dat");
}

TEST(EngineStandin, DelaysAreDeterministicAndSomeTimeOut) {
    EXPECT_EQ(standin::Engine::delayOf("DIRECT"), 12);
    EXPECT_EQ(standin::Engine::delayOf("REJECT"), -1);
    EXPECT_EQ(standin::Engine::delayOf("JP Timeout 3"), -1);
    int timedOut = 0;
    for (int i = 0; i < 100; ++i) {
        const std::string name = "node " + std::to_string(i);
        const int d = standin::Engine::delayOf(name);
        EXPECT_EQ(d, standin::Engine::delayOf(name));
        if (d < 0)
            ++timedOut;
        else
            EXPECT_TRUE(d >= 40 && d < 440) << d;
    }
    EXPECT_GT(timedOut, 0);
    EXPECT_LT(timedOut, 50);
}

TEST(EngineStandin, AnswersEveryRequestLineWithItsOwnMethodAndId) {
    using Json = nlohmann::ordered_json;
    const std::string lines[] = {
        // The app's usual line, read in one pass.
        R"({"method":"getIsInit","data":null,"default-value":false,"id":"getIsInit#1abc"})",
        R"({"method":"validateConfig","data":"mode: \"rule\"\n","default-value":"","id":"v#2"})",
        // Lines of other forms go through the parser and get the same answer.
        R"({"id":"getMemory#\u0033","method":"getMemory","extra":[1]})",
        R"({"method":"getIsInit","data":null,"id":7})",
        R"( {"method":"getIsInit"} )",
    };
    const Json result = Json{{"up", 1}, {"name", "caf\u00e9"}};
    for (const std::string &line : lines) {
        const auto request = standin::readRequest(line);
        ASSERT_TRUE(request) << line << ": " << request.error();
        const Json sent = Json::parse(line);
        EXPECT_EQ(request->method, sent["method"]) << line;
        EXPECT_EQ(request->data, sent.contains("data") ? sent["data"] : Json()) << line;
        const Json reply = Json::parse(standin::replyLine(*request, result));
        EXPECT_EQ(reply, (Json{{"method", sent["method"]},
                               {"data", result},
                               {"id", sent.contains("id") ? sent["id"] : Json()}}))
            << line;
    }
    for (const char *bad : {"{\"method\":", "[1, 2]"}) {
        const auto request = standin::readRequest(bad);
        EXPECT_FALSE(request) << bad;
        EXPECT_FALSE(request.error().empty()) << bad;
    }
}

} // namespace
