// ClashCore over a fake transport: decoding of the engine's replies, the
// group building rule, time-out answers and the geo-data copy.
#include "clash_test_support.h"
#include "english_afterwards.h"

#include "clash/clash_core.h"
#include "clash/ordered_json_reader.h"
#include "l10n/app_localizations.h"
#include "models/clash_runtime.h"
#include "models/core.h"
#include "models/core_state.h"
#include "models/external_provider.h"
#include "models/traffic.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;
using tw::Json;
using tw::test::FakeTransport;
using tw::test::replyTo;

namespace {

// A transport that answers every request of `method` with `data`.
void answer(FakeTransport &transport, const std::string &method, Json data) {
    // Method and data are captured by value, so the handler outlives this call. Assigning
    // autoReply replaces the earlier handler: after a second answer() on the same transport, the
    // method of the first gets its canned reply no longer. A request of another method yields a
    // null Json.
    transport.autoReply = [method, data](const Json &request) {
        return request["method"] == method ? replyTo(request, data) : Json();
    };
}

QStringList names(const QList<tw::Group> &groups) {
    QStringList out;
    for (const auto &g : groups)
        out << g.name;
    return out;
}

// Reads the resolved members, not the names the engine listed, so a listed name without an entry
// is absent from the result.
QStringList memberNames(const tw::Group &group) {
    QStringList out;
    for (const auto &p : group.all)
        out << p.name;
    return out;
}

// The order of the entries differs on purpose from the order in GLOBAL's list: Auto stands before
// Proxy here, while GLOBAL lists Proxy first. "Gone" and "Missing" are listed as members but have
// no entry of their own.
const char *kProxies = R"({
  "DIRECT": {"name": "DIRECT", "type": "Direct"},
  "REJECT": {"name": "REJECT", "type": "Reject"},
  "HK": {"name": "HK", "type": "Shadowsocks"},
  "Auto": {"name": "Auto", "type": "URLTest", "all": ["HK", "Gone"], "now": "HK"},
  "Proxy": {"name": "Proxy", "type": "Selector", "all": ["Auto", "HK", "DIRECT"], "now": "Auto"},
  "GLOBAL": {"name": "GLOBAL", "type": "Selector", "all": ["DIRECT", "REJECT", "Proxy", "Auto", "HK", "Missing"], "now": "DIRECT"}
})";

TEST(ClashCoreGroups, GlobalFirstThenTheGroupsItListsWithMembersResolved) {
    const auto groups = tw::buildProxyGroups(QString::fromUtf8(kProxies));
    // GLOBAL lists DIRECT, REJECT, Proxy, Auto, HK and Missing. Leaving out the plain proxies and
    // the unknown name gives Proxy, Auto, and GLOBAL itself goes in front. Taking the order of the
    // document instead would give Auto before Proxy.
    EXPECT_EQ(names(groups), (QStringList{"GLOBAL", "Proxy", "Auto"}));
    EXPECT_EQ(memberNames(groups[0]), (QStringList{"DIRECT", "REJECT", "Proxy", "Auto", "HK"}));
    EXPECT_EQ(memberNames(groups[1]), (QStringList{"Auto", "HK", "DIRECT"}));
    // A member without an entry is dropped; the others stay.
    EXPECT_EQ(memberNames(groups[2]), (QStringList{"HK"}));
    EXPECT_EQ(groups[2].type, tw::GroupType::URLTest);
    EXPECT_EQ(groups[2].now, QStringLiteral("HK"));
    // Auto is a group, yet as a member of Proxy it is a plain proxy record whose type is the
    // engine's text, not the GroupType value compared two lines above.
    EXPECT_EQ(groups[1].all[0].type, QStringLiteral("URLTest"));
}

TEST(ClashCoreGroups, EmptyRepliesGiveNoGroupsAndBrokenOnesFail) {
    // An empty text is not valid JSON, but here it stands for no data and must give an empty list
    // instead of a parse error. An empty object and null are treated the same way.
    EXPECT_TRUE(tw::buildProxyGroups(QString()).isEmpty());
    EXPECT_TRUE(tw::buildProxyGroups(QStringLiteral("{}")).isEmpty());
    EXPECT_TRUE(tw::buildProxyGroups(QStringLiteral("null")).isEmpty());
    // The cases in order: no GLOBAL entry, GLOBAL without its member list, GLOBAL without a name,
    // a listed entry that is a text instead of an object, GLOBAL of a kind that is no group,
    // GLOBAL without a kind, and text that is no JSON. The input is streamed into the message so
    // that a failure shows which one got through.
    for (const char *broken :
         {R"({"HK": {"name": "HK", "type": "Shadowsocks"}})",
          R"({"GLOBAL": {"name": "GLOBAL", "type": "Selector"}})",
          R"({"GLOBAL": {"type": "Selector", "all": []}})",
          R"({"GLOBAL": {"name": "GLOBAL", "type": "Selector", "all": ["HK"]}, "HK": "text"})",
          // GLOBAL is never filtered out: a kind outside the group kinds is an error.
          R"({"GLOBAL": {"name": "GLOBAL", "type": "Compatible", "all": ["P"]},
                                   "P": {"name": "P", "type": "Selector", "all": []}})",
          R"({"GLOBAL": {"name": "GLOBAL", "all": ["P"]},
                                   "P": {"name": "P", "type": "Selector", "all": []}})",
          "not json"})
        EXPECT_ANY_THROW(tw::buildProxyGroups(QString::fromUtf8(broken))) << broken;
}

TEST(ClashCoreGroups, TheOneReaderKeepsOrderAndAgreesWithTheUsualParser) {
    // The samples hold keys out of alphabetical order, an empty key, an escape, a negative number
    // with an exponent, bare values and surrounding spaces.
    const std::string texts[] = {
        R"({"b":1,"a":[true,null,{"z":"x","y":-1.5e3}],"c":{"":{}},"d":"\u00e9"})",
        R"([1,"two",[],{}])",
        R"("text")",
        " 42 ",
        "null",
    };
    for (const std::string &text : texts) {
        const Json read = tw::readOrderedJson(text);
        EXPECT_EQ(read, Json::parse(text)) << text;
        EXPECT_EQ(read.dump(), Json::parse(text).dump()) << text; // same key order
    }
    // In order: nothing, an unclosed object, a member without a value, a trailing comma, text
    // after the value and a byte that is not UTF-8. The error must be the parser's own type, so a
    // different exception fails the test too.
    for (const char *broken : {"", "{", R"({"a":})", "[1,]", "{} x", "\"\xff\""})
        EXPECT_THROW(tw::readOrderedJson(broken), Json::parse_error) << broken;
    // A name sent twice: groups take the last entry, as the usual reader would.
    const auto groups = tw::buildProxyGroups(QString::fromUtf8(
        R"({"GLOBAL":{"name":"GLOBAL","type":"Selector","all":["P"]},
            "P":{"name":"P","type":"Selector","all":[]},
            "GLOBAL":{"name":"GLOBAL","type":"Selector","all":[]}})"));
    // The first GLOBAL entry lists P and the second lists nothing. If the first one won, the
    // result would be GLOBAL and P, two groups. The size is asserted because the next line indexes
    // the list.
    ASSERT_EQ(groups.size(), 1);
    EXPECT_TRUE(groups[0].all.isEmpty());
}

TEST(ClashCoreGroups, DecodedOffTheRequestAndReturnedThroughTheCore) {
    FakeTransport transport;
    // kProxies is a C string, so the reply's data is a text that holds JSON, not a nested object.
    // The core has to parse it a second time.
    answer(transport, "getProxies", kProxies);
    tw::ClashCore core(transport);
    const auto groups = tw::test::awaitTask(core.getProxiesGroups());
    EXPECT_EQ(names(groups), (QStringList{"GLOBAL", "Proxy", "Auto"}));

    // The same core now gets a GLOBAL without name and list. The decoding error has to travel
    // through the task and be thrown where it is awaited.
    answer(transport, "getProxies", R"({"GLOBAL": {"type": "Selector"}})");
    EXPECT_ANY_THROW(tw::test::awaitTask(core.getProxiesGroups()));
}

// The time-out text reaches the editor and the import: it reads in the
// language shown, the seconds counted as the language counts them.
TEST(ClashCore, TheTimeOutTextIsInTheLanguageShown) {
    // The language is loaded through a static call and so is shared with the other tests, which
    // compare against the English sentences. This object is declared before the loop and lives
    // until the test ends.
    const tw::test::EnglishAfterwards englishAfterwards;
    const std::pair<const char *, const char *> cases[] = {
        {"ru", "Ядро не ответило за 30 секунд"},
        {"fa", "هسته در 30 ثانیه پاسخ نداد"},
        {"zh_CN", "内核在30秒内没有响应"},
        {"en", "The engine did not answer within 30 s"},
    };
    for (const auto &[locale, expected] : cases) {
        // The result of fromString is dereferenced without a check, so a code added to the table
        // must be one it accepts. The language is loaded before the request is opened.
        tw::AppLocalizations::load(*tw::LocaleId::fromString(QString::fromLatin1(locale)));
        FakeTransport transport;
        tw::ClashCore core(transport);
        auto validate = core.validateConfig(QStringLiteral("mode: rule"));
        transport.advance(30000ms);
        EXPECT_EQ(tw::test::finishedResult(validate), QString::fromUtf8(expected)) << locale;
    }
}

TEST(ClashCore, ConfigurationRequestsTimeOutAtTheirOwnTimeAsErrorsNeverAsSuccess) {
    FakeTransport transport;
    tw::ClashCore core(transport);
    // The real time-outs, all in flight at once.
    auto validate = core.validateConfig(QStringLiteral("mode: rule"));
    auto geo = core.updateGeoData(tw::UpdateGeoDataParams{});
    auto update = core.updateConfig(tw::UpdateConfigParams{});
    // One clock runs over the three requests: 29999 + 1 = 30000 ms ends validate, another 29999 +
    // 1 makes 60000 and ends geo, another 59999 + 1 makes 120000 and ends update. Stopping 1 ms
    // short each time shows that the deadline is neither early nor late.
    transport.advance(29999ms);
    EXPECT_FALSE(validate.isReady());
    transport.advance(1ms);
    // An empty text is what the engine's good answer looks like, as the end of this test shows. A
    // time-out therefore has to give a sentence, or silence would read as success.
    EXPECT_EQ(tw::test::finishedResult(validate),
              QStringLiteral("The engine did not answer within 30 s"));
    transport.advance(29999ms);
    EXPECT_FALSE(geo.isReady());
    transport.advance(1ms);
    EXPECT_EQ(tw::test::finishedResult(geo),
              QStringLiteral("The engine did not answer within 60 s"));
    transport.advance(59999ms);
    EXPECT_FALSE(update.isReady());
    transport.advance(1ms);
    EXPECT_EQ(tw::test::finishedResult(update),
              QStringLiteral("The engine did not answer within 120 s"));
    // An answer still reads as the engine's own text, at any moment before.
    auto valid = core.validateConfig(QStringLiteral("mode: rule"));
    // The clock stands at 120 s here, but the new request counts its 30 s from its own start, so a
    // reply 29999 ms later is still in time.
    transport.advance(29999ms);
    transport.reply(replyTo(transport.lastRequest(), ""));
    EXPECT_EQ(tw::test::finishedResult(valid), QString());
}

TEST(ClashCore, DelayRequestFormAndTimeOutValue) {
    FakeTransport transport;
    tw::ClashCore core(transport);
    // Names held on the heap, as the group records hold them.
    const QString proxy = QStringLiteral("HK ") + QString(40, QLatin1Char('x'));
    const QString url = QStringLiteral("http://t/") + QString(40, QLatin1Char('y'));
    auto pending = core.getDelay(url, proxy);
    // The parameters travel as a text inside the data field. They are compared character by
    // character below, so the order of the keys and the absence of spaces are part of the check.
    const Json data = Json::parse(tw::toStd(transport.sent.last()))["data"];
    ASSERT_TRUE(data.is_string());
    EXPECT_EQ(data.get<std::string>(), R"({"proxy-name":")" + tw::toStd(proxy) +
                                           R"(","timeout":5000,"test-url":")" + tw::toStd(url) +
                                           R"("})");
    // The engine is told 5000 ms, while the core waits 6000 ms before it gives up. That leaves the
    // engine one second to report its own time-out.
    transport.advance(5999ms);
    EXPECT_FALSE(pending.isReady());
    transport.advance(1ms);
    const tw::Delay delay = tw::test::finishedResult(pending);
    // No reply came, so name and url can only be those of the request. They must still be intact
    // after the wait, and -1 is the value that marks a failed test.
    EXPECT_EQ(delay.name, proxy);
    EXPECT_EQ(delay.url, url);
    EXPECT_EQ(delay.value, -1);

    answer(transport, "asyncTestDelay", R"({"name":"HK","url":"http://t","value":88})");
    EXPECT_EQ(
        tw::test::awaitTask(core.getDelay(QStringLiteral("http://t"), QStringLiteral("HK"))).value,
        88);
}

TEST(ClashCore, ManyDelayTestsTimingOutTogetherAllGiveMinusOne) {
    FakeTransport transport;
    tw::ClashCore core(transport);
    std::vector<QCoro::Task<tw::Delay>> tests;
    for (int i = 0; i < 200; ++i) {
        tests.push_back(
            core.getDelay(QStringLiteral("http://t"), QStringLiteral("node %1").arg(i)));
        // Test i starts at i ms and is due at 6000 + i ms. After the loop the clock shows 200 ms,
        // so the single 6 s step below goes to 6200 ms, past the last deadline at 6199, and has to
        // end all 200.
        transport.advance(1ms);
    }
    transport.advance(6s);
    for (int i = 0; i < 200; ++i) {
        const tw::Delay delay = tw::test::finishedResult(tests[size_t(i)]);
        EXPECT_EQ(delay.value, -1);
        // The name shows that each task got its own result and not that of a neighbour that ended
        // in the same step.
        EXPECT_EQ(delay.name, QStringLiteral("node %1").arg(i));
    }
}

TEST(ClashCore, ChangeProxySendsItsParametersAsText) {
    FakeTransport transport;
    answer(transport, "changeProxy", "");
    tw::ClashCore core(transport);
    tw::ChangeProxyParams params;
    params.groupName = QStringLiteral("G");
    params.proxyName = QStringLiteral("P");
    EXPECT_EQ(tw::test::awaitTask(core.changeProxy(params)), QString());
    // The comparison holds only if data is a text with exactly these keys in this order. A nested
    // object with the same members would not be equal to it.
    EXPECT_EQ(transport.lastRequest()["data"], R"({"group-name":"G","proxy-name":"P"})");
}

TEST(ClashCore, TrafficConnectionsAndProviders) {
    FakeTransport transport;
    tw::ClashCore core(transport);
    // No answer: zero rates; an empty connections text fails to decode.
    auto traffic = core.getTraffic();
    auto connectionsNone = core.getConnections();
    auto providersNone = core.getExternalProviders();
    auto providerNone = core.getExternalProvider(QStringLiteral("p"));
    // One step ends the four open requests, and silence means something different for each: zero
    // rates, an error for the connections, an empty list of providers, and no value for the single
    // provider.
    transport.advance(30s);
    const tw::Traffic none = tw::test::finishedResult(traffic);
    EXPECT_EQ(none.up().value(), 0);
    EXPECT_EQ(none.down().value(), 0);
    EXPECT_ANY_THROW(tw::test::finishedResult(connectionsNone));
    EXPECT_TRUE(tw::test::awaitTask(providersNone).isEmpty());
    EXPECT_FALSE(tw::test::finishedResult(providerNone).has_value());

    // A null rate is read as 0, not refused.
    answer(transport, "getTotalTraffic", R"({"up": 5, "down": null})");
    const tw::Traffic total = tw::test::awaitTask(core.getTotalTraffic());
    EXPECT_EQ(total.up().value(), 5);
    EXPECT_EQ(total.down().value(), 0);

    // A null list is a valid answer and means no connections, unlike the empty text of the
    // time-out above, which throws.
    answer(transport, "getConnections", R"({"connections": null})");
    EXPECT_TRUE(tw::test::awaitTask(core.getConnections()).isEmpty());
    // The fractional download count and the empty texts in the metadata must not stop the record
    // from being decoded.
    answer(
        transport, "getConnections",
        R"({"connections": [{"id": "c1", "upload": 1, "download": 2.5, "start": "2024-05-01T10:00:00Z",
               "metadata": {"uid": 0, "network": "tcp", "sourceIP": "", "sourcePort": "1", "destinationIP": "1.1.1.1",
                            "destinationPort": "443", "host": "h", "process": "", "remoteDestination": ""},
               "chains": ["DIRECT"]}]})");
    const auto connections = tw::test::awaitTask(core.getConnections());
    ASSERT_EQ(connections.size(), 1);
    EXPECT_EQ(connections[0].id, QStringLiteral("c1"));

    const char *provider = R"({"name": "p", "type": "Proxy", "count": 3, "vehicle-type": "HTTP",
                               "update-at": "2024-05-01T10:00:00Z", "subscription-info": {"Upload": 1, "Download": 2}})";
    // The same record serves both calls: wrapped in brackets for the list, and bare for the single
    // provider below.
    answer(transport, "getExternalProviders", std::string("[") + provider + "]");
    const auto providers = tw::test::awaitTask(core.getExternalProviders());
    ASSERT_EQ(providers.size(), 1);
    EXPECT_EQ(providers[0].count, 3);
    // An object where a list is expected is an error. It must not be confused with the missing
    // answer above, which gives an empty list.
    answer(transport, "getExternalProviders", "{}");
    EXPECT_ANY_THROW(tw::test::awaitTask(core.getExternalProviders()));
    answer(transport, "getExternalProvider", provider);
    EXPECT_EQ(tw::test::awaitTask(core.getExternalProvider(QStringLiteral("p")))->name,
              QStringLiteral("p"));
}

TEST(ClashCore, FireAndForgetOperationsSendTheirKinds) {
    FakeTransport transport;
    tw::ClashCore core(transport);
    core.resetTraffic();
    core.startLog();
    core.stopLog();
    core.requestGc();
    core.closeConnections();
    core.closeConnection(QStringLiteral("c1"));
    ASSERT_EQ(transport.sent.size(), 6);
    // Indexes follow the order of the calls above: 0 is resetTraffic, 3 is requestGc, 5 is
    // closeConnection.
    const auto request = [&](int i) { return Json::parse(tw::toStd(transport.sent[i])); };
    // The default value tells which type a request was opened with: null for one that takes the
    // data as it comes, false for a boolean.
    EXPECT_TRUE(request(0)["default-value"].is_null());
    EXPECT_TRUE(request(1)["default-value"].is_null());
    EXPECT_EQ(request(2)["default-value"], false);
    EXPECT_EQ(request(3)["method"], "forceGc");
    EXPECT_EQ(request(3)["default-value"], false);
    EXPECT_EQ(request(5)["data"], "c1");
    transport.advance(30s); // nobody waits for them, but they end
    EXPECT_EQ(transport.pendingCount(), 0);
}

// Gives each test its own temporary tree with a full set of assets. The home directory is left
// uncreated, so tests that do not make it themselves also check that the copy creates the whole
// nested path.
class GeoDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        assets = dir.filePath(QStringLiteral("assets"));
        home = dir.filePath(QStringLiteral("home/.config/engine"));
        QDir().mkpath(assets);
        // The content includes the file's name, so a file copied under the wrong name would be
        // noticed.
        for (const QString &name : tw::geoDataFileNames())
            write(QDir(assets).filePath(name), "asset " + name.toUtf8());
    }
    // The fatal assertion needs a function that returns void. It leaves only this helper, not the
    // calling test.
    static void write(const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing file and an empty one both read as empty bytes, so tests that care about the
    // difference ask QFile::exists.
    static QByteArray read(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    QString assets;
    QString home;
};

TEST_F(GeoDataTest, CopiesMissingFilesAndLeavesPresentOnes) {
    QDir().mkpath(home);
    write(QDir(home).filePath(QStringLiteral("GeoIP.dat")), "customer's own");
    tw::test::awaitTask(tw::ClashCore::initGeo(assets, home));
    EXPECT_EQ(read(QDir(home).filePath(QStringLiteral("GeoIP.dat"))), QByteArray("customer's own"));
    EXPECT_EQ(read(QDir(home).filePath(QStringLiteral("geoip.metadb"))),
              QByteArray("asset geoip.metadb"));
    EXPECT_EQ(read(QDir(home).filePath(QStringLiteral("ASN.mmdb"))), QByteArray("asset ASN.mmdb"));
}

TEST_F(GeoDataTest, AllFilesPresentCopiesNothingEvenWithoutAssets) {
    QDir().mkpath(home);
    for (const QString &name : tw::geoDataFileNames())
        write(QDir(home).filePath(name), "own");
    // With the assets gone, an attempt to copy would fail and throw, so passing means that no copy
    // was tried.
    QDir(assets).removeRecursively();
    tw::test::awaitTask(tw::ClashCore::initGeo(assets, home));
    for (const QString &name : tw::geoDataFileNames())
        EXPECT_EQ(read(QDir(home).filePath(name)), QByteArray("own"));
}

TEST_F(GeoDataTest, AMissingAssetIsReportedAndLoggedAfterTheOthersAreCopied) {
    QFile::remove(QDir(assets).filePath(QStringLiteral("GeoSite.dat")));
    tw::test::LogCapture logs;
    try {
        tw::test::awaitTask(tw::ClashCore::initGeo(assets, home));
        // Reached only when nothing was thrown. It records a failure and lets the test go on to
        // the checks below.
        ADD_FAILURE() << "expected an error";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("GeoSite.dat")));
    }
    EXPECT_TRUE(logs.contains(QStringLiteral("GeoSite.dat")));
    // The failed copy must not leave an empty file behind, since a present file is skipped at the
    // next start.
    EXPECT_FALSE(QFile::exists(QDir(home).filePath(QStringLiteral("GeoSite.dat"))));
    EXPECT_TRUE(QFile::exists(QDir(home).filePath(QStringLiteral("ASN.mmdb"))));
}

TEST_F(GeoDataTest, InitCopiesFirstThenAsksTheEngine) {
    FakeTransport transport;
    answer(transport, "initClash", true);
    tw::ClashCore core(transport);
    // The argument order differs from initGeo: home comes first here, assets second. Both are
    // QStrings, so the compiler does not notice a swap.
    EXPECT_TRUE(tw::test::awaitTask(core.init(home, assets)));
    EXPECT_EQ(transport.lastRequest()["data"], tw::toStd(home));
    EXPECT_TRUE(QFile::exists(QDir(home).filePath(QStringLiteral("GeoIP.dat"))));

    // A failed copy reaches the caller and nothing is sent.
    FakeTransport second;
    // The first half of the test has already copied this file into home. It must go from there as
    // well, or it would count as present and the missing asset would not matter.
    QFile::remove(QDir(home).filePath(QStringLiteral("GeoIP.dat")));
    QFile::remove(QDir(assets).filePath(QStringLiteral("GeoIP.dat")));
    tw::ClashCore failing(second);
    EXPECT_ANY_THROW(tw::test::awaitTask(failing.init(home, assets)));
    EXPECT_TRUE(second.sent.isEmpty());
}

} // namespace
