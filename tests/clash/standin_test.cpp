// The engine stand-in's reading of configurations and its delay values.
#include "standin_engine.h"
#include "standin_geodata.h"
#include "standin_link.h"
#include "standin_profile.h"
#include "standin_request.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Only whether validateProfile's answer is empty is compared here: an empty string means the
// configuration is accepted, anything else is the reason for the refusal. The exact wording is
// left to the test of repeated keys below.
TEST(EngineStandin, ValidatesConfigurations) {
    struct Case {
        const char *text;
        bool valid;
    };
    // An empty text is a valid configuration, while a text whose top level is a list is not. A
    // group may name proxies, other groups and built-in members such as DIRECT, and it may name a
    // group that comes later in the list, as GLOBAL does with G. The name GLOBAL counts as a
    // member only where the configuration defines that group itself, and a proxy can't take it.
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
        // The kind (or a member's type) from a merged anchor, in block and flow style.
        {"x: &sel {type: select}\nproxy-groups:\n  - <<: *sel\n    name: G\n    proxies: "
         "[DIRECT]\n",
         true},
        {"x: &ss {type: ss, cipher: c}\nproxies:\n  - {<<: *ss, name: A}\n", true},
        // A merged anchor does not stand in for a missing name or an unknown kind.
        {"x: &sel {type: select}\nproxy-groups:\n  - {<<: *sel, proxies: [DIRECT]}\n", false},
        {"x: &bad {type: magic}\nproxy-groups:\n  - {<<: *bad, name: G, proxies: []}\n", false},
        // A key given twice in one map, at the top, in a proxy, in a map
        // only merged in; the same key in two maps is no repeat.
        {"mode: rule\nmode: global\n", false},
        {"proxies:\n  - {name: A, type: ss, port: 1, port: 2}\n", false},
        {"x: &ss {type: ss, type: vmess}\nproxies:\n  - {<<: *ss, name: A}\n", false},
        {"x: &a [*a]\n", true}, // a node inside itself ends the search
        // The configuration's own GLOBAL group: once, and then a member too.
        {"proxies:\n  - {name: A, type: ss}\nproxy-groups:\n  - {name: GLOBAL, type: select, "
         "proxies: [G, A, DIRECT]}\n  - {name: G, type: select, proxies: [A]}\n",
         true},
        {"proxy-groups:\n  - {name: GLOBAL, type: select, proxies: [DIRECT]}\n  - {name: GLOBAL, "
         "type: select, proxies: [REJECT]}\n",
         false},
        {"proxy-groups:\n  - {name: G, type: select, proxies: [GLOBAL]}\n", false},
        {"proxies:\n  - {name: GLOBAL, type: ss}\n", false},
    };
    // EXPECT lets the loop go on after a failure, so one run shows every case that went wrong,
    // each with its text.
    for (const Case &c : cases)
        EXPECT_EQ(standin::validateProfile(c.text).empty(), c.valid) << c.text;
}

TEST(EngineStandin, ARepeatedKeyIsRefusedWithItsNameAndBothLines) {
    const std::string text = "mode: rule\n"
                             "proxies:\n"
                             "  - name: A\n"
                             "    type: ss\n"
                             "    server: a.test\n"
                             "    server: b.test\n";
    // The whole message is compared, so a change of wording fails here too. The repeat's line
    // leads and the line of the first use follows.
    EXPECT_EQ(standin::validateProfile(text),
              "yaml: line 6: the key \"server\" was already given at line 5 of the same map");
}

// The parser gives display names instead of the words of the configuration: ss becomes
// Shadowsocks, url-test becomes URLTest and select becomes Selector. Code that compares types
// after parsing has to use the display names.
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
    // The size checks are ASSERTs because the lines after them index into the lists; going on with
    // a shorter list would read past its end.
    ASSERT_EQ(profile.proxies.size(), 2u);
    EXPECT_EQ(profile.proxies[0].type, "Shadowsocks");
    EXPECT_EQ(profile.proxies[1].type, "Vmess");
    ASSERT_EQ(profile.groups.size(), 2u);
    EXPECT_EQ(profile.groups[0].type, "URLTest");
    EXPECT_EQ(profile.groups[0].testUrl, "http://t");
    EXPECT_EQ(profile.groups[1].type, "Selector");
    EXPECT_TRUE(profile.groups[1].hidden);
    // The order of the members is part of the result, and groups and built-in names stay in the
    // list beside proxies.
    EXPECT_EQ(profile.groups[1].members, (std::vector<std::string>{"Auto", "A", "DIRECT"}));
    // Proxy providers and rule providers end up in one list, proxy providers first. So p1 is entry
    // 0 and r1 is entry 1, and the type tells them apart.
    ASSERT_EQ(profile.providers.size(), 2u);
    EXPECT_EQ(profile.providers[0].vehicle, "HTTP");
    EXPECT_EQ(profile.providers[1].type, "Rule");
    // The count comes from the two payload entries, a and b, although the provider is of type
    // file.
    EXPECT_EQ(profile.providers[1].count, 2);
}

// Reads the fixture in binary mode, so its line ends and UTF-8 names arrive unchanged. A file that
// can't be opened gives an empty string rather than an error, so the caller has to check for that.
std::string subscriptionFixture() {
    std::ifstream file(TW_SUBSCRIPTION_FIXTURE, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(EngineStandin, ReadsASubscriptionWrittenWithAnchorsFlowMapsAndProviders) {
    const std::string text = subscriptionFixture();
    // This check has to come first: an empty text passes validation, so a missing fixture would
    // otherwise show up only later, as a puzzling list of missing proxies.
    ASSERT_FALSE(text.empty()) << TW_SUBSCRIPTION_FIXTURE;
    ASSERT_EQ(standin::validateProfile(text), "");
    const auto profile = standin::parseProfile(text);
    EXPECT_EQ(profile.mode, "rule");

    // Collecting into a map leaves the order of the proxies out of the comparison. Two proxies of
    // one name would fall together here, but validation has already refused such a text.
    std::map<std::string, std::string> proxyTypes;
    for (const auto &p : profile.proxies)
        proxyTypes[p.name] = p.type;
    EXPECT_EQ(proxyTypes, (std::map<std::string, std::string>{
                              {"🇭🇰 香港 01", "Shadowsocks"}, // flow map with a merge key
                              {"🇭🇰 香港 02 | 专线", "Shadowsocks"},
                              {"🇯🇵 日本 东京", "Vmess"}, // merge key after the name
                              {"🇺🇸 美国 Trojan", "Trojan"},
                              {"直连 Direct", "Direct"},
                          }));

    // An empty icon or testUrl means that the parsed group must have none, so a value leaking in
    // from a wrong anchor is caught as well.
    struct Expected {
        const char *name;
        const char *type;
        bool hidden;
        const char *icon;
        const char *testUrl;
        std::vector<std::string> members;
    };
    const Expected groups[] = {
        {"🚀 节点选择",
         "Selector",
         false,
         "https://icons.example/select.png",
         "",
         {"♻️ 自动选择", "🔯 故障转移", "🇭🇰 香港 01", "🇭🇰 香港 02 | 专线", "🇯🇵 日本 东京",
          "🇺🇸 美国 Trojan", "DIRECT"}},
        {"♻️ 自动选择",
         "URLTest",
         false,
         "",
         "https://www.gstatic.com/generate_204",
         {"🇭🇰 香港 01", "🇭🇰 香港 02 | 专线", "🇯🇵 日本 东京"}},
        {"🔯 故障转移",
         "Fallback",
         true,
         "",
         "https://cp.cloudflare.com/generate_204",
         {"🇭🇰 香港 02 | 专线", "🇭🇰 香港 01"}},
        {"🎞️ PikPak",
         "Selector",
         false,
         "https://icons.example/select.png",
         "",
         {"🚀 节点选择", "直连 Direct", "DIRECT"}},
        // Of two merged anchors the first wins, the second adds what it lacks.
        {"🌏 亚洲自动",
         "URLTest",
         false,
         "https://icons.example/select.png",
         "https://www.gstatic.com/generate_204",
         {"🇭🇰 香港 01", "🇯🇵 日本 东京"}},
        {"🛑 广告拦截", "Selector", false, "", "", {"REJECT", "DIRECT"}},
        {"📦 订阅节点", "Selector", false, "", "", {}}, // providers only
        {"🐟 漏网之鱼", "Selector", false, "", "", {"🚀 节点选择", "DIRECT"}},
    };
    // The lookups below find groups by name and would not notice an extra one. Equal sizes
    // together with a hit for each of the distinct names in the table rule that out.
    ASSERT_EQ(profile.groups.size(), std::size(groups));
    for (const Expected &want : groups) {
        SCOPED_TRACE(want.name);
        const auto *group = profile.group(want.name);
        // Must stop the test on null, since the lines below dereference the pointer.
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->type, want.type);
        EXPECT_EQ(group->hidden, want.hidden);
        EXPECT_EQ(group->icon, want.icon);
        EXPECT_EQ(group->testUrl, want.testUrl);
        EXPECT_EQ(group->members, want.members);
    }

    // Each provider is flattened to one line of name, type, vehicle and path, so a single
    // comparison covers all four values and the order, and a failure prints readable text.
    std::vector<std::string> providers;
    for (const auto &p : profile.providers)
        providers.push_back(p.name + " " + p.type + " " + p.vehicle + " " + p.path);
    EXPECT_EQ(providers, (std::vector<std::string>{
                             "机场订阅 Proxy HTTP ./providers/airport.yaml",
                             "📦 Backup Proxy HTTP ./providers/backup.yaml",
                             "inline-nodes Proxy Inline ./providers/inline-nodes.yaml",
                             "reject Rule HTTP ./ruleset/reject.yaml",
                             "中国域名 Rule Inline ./providers/中国域名.yaml",
                         }));
}

// An empty answer means that the update may go ahead; otherwise the answer is the message for the
// user.
TEST(EngineStandin, AGeoDataUpdateNeedsADownloadAddress) {
    // An address that is present but empty differs from one that is absent. With "mmdb" set to "",
    // geoip.metadb is refused, while "geosite" is left out altogether and GeoSite.dat is accepted.
    const auto urls = nlohmann::ordered_json::parse(
        R"({"mmdb":"","asn":"https://m/asn.mmdb","geoip":"https://m/geoip.dat"})");
    EXPECT_EQ(standin::geoDataUpdateAnswer(urls, "geoip.metadb"),
              "no download address is set for geoip.metadb");
    EXPECT_EQ(standin::geoDataUpdateAnswer(urls, "ASN.mmdb"), "");
    EXPECT_EQ(standin::geoDataUpdateAnswer(urls, "GeoSite.dat"), ""); // the engine's default
    EXPECT_EQ(standin::geoDataUpdateAnswer(urls, "x.dat"), "unsupported geo data: x.dat");
}

// A delay of -1 stands for a timeout. DIRECT has a fixed 12, below the range of 40 to 439 that
// other names get, and a name containing "Timeout" can force the failure.
TEST(EngineStandin, DelaysAreDeterministicAndSomeTimeOut) {
    EXPECT_EQ(standin::Engine::delayOf("DIRECT"), 12);
    EXPECT_EQ(standin::Engine::delayOf("REJECT"), -1);
    EXPECT_EQ(standin::Engine::delayOf("JP Timeout 3"), -1);
    // Screens need both outcomes to show, so among a hundred plain names at least one must time
    // out, but fewer than half.
    int timedOut = 0;
    for (int i = 0; i < 100; ++i) {
        const std::string name = "node " + std::to_string(i);
        const int d = standin::Engine::delayOf(name);
        // Asking twice for one name must give one value; a random or counting source would fail
        // here.
        EXPECT_EQ(d, standin::Engine::delayOf(name));
        if (d < 0)
            ++timedOut;
        else
            EXPECT_TRUE(d >= 40 && d < 440) << d;
    }
    EXPECT_GT(timedOut, 0);
    EXPECT_LT(timedOut, 50);
}

// Each line is read twice, by readRequest and by the JSON library, and the library's reading is
// the yardstick. A shortcut in readRequest may therefore be faster but never give another result.
TEST(EngineStandin, AnswersEveryRequestLineWithItsOwnMethodAndId) {
    using Json = nlohmann::ordered_json;
    const std::string lines[] = {
        // The app's usual line, read in one pass.
        R"({"method":"getIsInit","data":null,"default-value":false,"id":"getIsInit#1abc"})",
        R"({"method":"validateConfig","data":"mode: \"rule\"\n","default-value":"","id":"v#2"})",
        R"({"method":"getIsInit","data":true,"default-value":false,"id":null})",
        // Near misses of that form, read member by member, with the same answer.
        R"({"method":"validateConfig","data":"a\u0062","default-value":"","id":"v#3"})",
        R"({"method":"getIsInit","data":[1],"default-value":false,"id":"x"} )",
        R"({"method":"getIsInit","default-value":false,"data":null,"id":"x"})",
        // Lines of other forms go through the parser and get the same answer.
        R"({"id":"getMemory#\u0033","method":"getMemory","extra":[1]})",
        R"({"method":"getIsInit","data":null,"id":7})",
        R"( {"method":"getIsInit"} )",
    };
    // The name holds a character outside ASCII, so the reply must carry it through writing and
    // parsing unharmed.
    const Json result = Json{{"up", 1}, {"name", "caf\u00e9"}};
    for (const std::string &line : lines) {
        const auto request = standin::readRequest(line);
        // The message is built only when the check fails, so error() is not called on a request
        // that was read.
        ASSERT_TRUE(request) << line << ": " << request.error();
        const Json sent = Json::parse(line);
        EXPECT_EQ(request->method, sent["method"]) << line;
        // Using [] for a missing key of a const Json is undefined behaviour, so contains() is
        // asked first. A request without data must read as null.
        EXPECT_EQ(request->data, sent.contains("data") ? sent["data"] : Json()) << line;
        const Json reply = Json::parse(standin::replyLine(*request, result));
        // The id comes back with its own JSON type: 7 stays a number, and an id that is null or
        // absent is answered with null. This JSON type keeps its members in order, so the order
        // method, data, id is compared too.
        EXPECT_EQ(reply, (Json{{"method", sent["method"]},
                               {"data", result},
                               {"id", sent.contains("id") ? sent["id"] : Json()}}))
            << line;
    }
    // The first text is JSON cut short, the second is complete JSON but not an object. Both must
    // be refused with a reason.
    for (const char *bad : {"{\"method\":", "[1, 2]"}) {
        const auto request = standin::readRequest(bad);
        EXPECT_FALSE(request) << bad;
        EXPECT_FALSE(request.error().empty()) << bad;
    }
}

// The stand-in's reading of its connection: whole lines however the bytes
// are cut, a wait that ends with nothing when nothing comes, and the end of
// the connection. (The app's end is a socket pair here.)
TEST(EngineStandin, ReadsWholeLinesHoweverTheBytesComeAndSeesTheEnd) {
    // The pair is connected both ways: the test writes to fds[0] as the app, and the link reads
    // from fds[1].
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const int app = fds[0];
    standin::Link link;
    link.adopt(fds[1]);
    const auto send = [&](std::string_view bytes) {
        // A failed ASSERT leaves only this lambda, not the test, and is allowed here because the
        // lambda returns nothing.
        ASSERT_EQ(::write(app, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    };
    std::vector<std::string_view> lines;
    // Gives the open flag together with the lines as strings. The copies let a result outlive the
    // next call, which clears and refills the shared vector of views.
    const auto read = [&](std::chrono::milliseconds wait) {
        lines.clear();
        const bool open = link.readLines(wait, lines);
        return std::pair(open, std::vector<std::string>(lines.begin(), lines.end()));
    };
    using Lines = std::vector<std::string>;
    // Nothing waiting: no wait at all, then a short one; both end with no line.
    EXPECT_EQ(read(std::chrono::milliseconds(0)), std::pair(true, Lines{}));
    // A wait that runs out is not the end of the connection: the flag stays true and only the list
    // is empty.
    EXPECT_EQ(read(std::chrono::milliseconds(1)), std::pair(true, Lines{}));
    // The tail "sec" has no line end yet, so it must be held back and joined with "ond" from the
    // next write. The carriage return before the line end is dropped, which gives "second".
    send("first\nsec");
    EXPECT_EQ(read(std::chrono::milliseconds(1000)), std::pair(true, Lines{"first"}));
    send("ond\r\nthird\n");
    EXPECT_EQ(read(std::chrono::milliseconds(1000)), std::pair(true, Lines{"second", "third"}));
    // A line longer than one read's room, gathered over several reads.
    const std::string longLine(200000, 'x');
    // The 200007 bytes may not fit into the socket's buffer, and then write() blocks until someone
    // reads. With writer and reader on one thread, the test could hang.
    std::thread writer([&] { send(longLine + "\nafter\n"); });
    Lines got;
    // One call may bring no line, one or both, depending on how far the writer has got, so the
    // results are gathered until both are there.
    while (got.size() < 2) {
        const auto [open, some] = read(std::chrono::milliseconds(1000));
        ASSERT_TRUE(open);
        got.insert(got.end(), some.begin(), some.end());
    }
    // The thread must be joined before its object goes out of scope, or the program is terminated.
    writer.join();
    EXPECT_EQ(got, (Lines{longLine, "after"}));
    ::close(app);
    // With the app's end closed there is nothing more to come, and now the flag must turn false.
    EXPECT_FALSE(read(std::chrono::milliseconds(1000)).first);
}

} // namespace
