// Remote configuration and panel-host discovery against the panel stand-in.

#include "log/common_print.h"
#include "panel/api_service.h"
#include "panel/config_decode.h"
#include "panel/config_service.h"
#include "panel/init_service.h"
#include "panel/panel_transport.h"
#include "panel_standin_fixture.h"

#include "endless_server.h"

#include <QNetworkAccessManager>
#include <QPointer>

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

// Only host_source and UpdateUrl come from `base`; the host list is passed apart, so a test can
// name hosts elsewhere. The value types matter as much as the keys: the service accepts notice as
// the number 0, but a string there makes it reject the whole record.
Json configJson(const QStringList &hosts, const QString &base) {
    Json hostList = Json::array();
    for (const auto &h : hosts)
        hostList.push_back(toStd(h));
    return Json{{"host_source", toStd(base)},
                {"Customer", ""},
                {"crisp", ""},
                {"InviteLink", "x"},
                {"UpdateUrl", toStd(base + "/update.json")},
                {"notice", 0},
                {"exchange", 2},
                {"TrafficDetails", 1},
                {"OnlineTicket", 0},
                {"hosts", hostList},
                {"Carousel", Json::array()},
                {"Authentication", ""}};
}

class PanelConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin().reset();
        // Services outlive each test: probes still running after a winner
        // finish on their own.
        api = new ApiService;
        // The two services point at each other: `config` gets the client whose base URL a
        // successful discovery sets, and the next line gives that client its configuration
        // service.
        config = new ConfigService(api);
        api->setConfigService(config);
        PanelSettings s;
        // The two entries take different routes. The URL is fetched as a file; the bare name is
        // looked up as a TXT record through both resolvers. These share one base address and are
        // told apart by path, /resolve and /dns-query.
        s.configSources = {standin().base() + "/config.b64",
                           QStringLiteral("config.tidewell.test")};
        s.aliDohUrl = standin().base();
        s.cloudflareDohUrl = standin().base();
        s.updateManifestUrl = standin().base() + "/update.b64";
        config->setSettings(s);
    }
    static PanelStandin &standin() { return PanelStandin::instance(); }

    // Folds success and failure into one string, so a single comparison checks both: two hosts a
    // and b give "ok: a,b", an ApiError gives its text. Other exceptions pass through and fail the
    // test.
    QString fetchOutcome() {
        try {
            const RemoteConfig c = run(config->fetchConfig());
            return QStringLiteral("ok: ") + c.hosts.join(u',');
        } catch (const ApiError &e) {
            return e.text();
        }
    }

    ApiService *api = nullptr;
    ConfigService *config = nullptr;
};

} // namespace

TEST_F(PanelConfigTest, RawFileInBase64Wins) {
    EXPECT_EQ(fetchOutcome(), QStringLiteral("ok: ") + standin().base());
    // ASSERT rather than EXPECT, because the next lines dereference the optional.
    ASSERT_TRUE(config->cachedConfig().has_value());
    EXPECT_EQ(config->cachedConfig()->campusHosts.size(), 2);
    EXPECT_EQ(config->cachedConfig()->carousel.size(), 2);
}

// A walk through the chat providers scripts the configuration for good once
// per provider: each new answer for good replaces the one before, while
// counted answers still take their turns.
TEST_F(PanelConfigTest, TheConfigurationCanBeScriptedAgainForEachChatProvider) {
    const auto scriptConfig = [](const QString &crisp, int times) {
        Json config = configJson({standin().base()}, standin().base());
        config["crisp"] = toStd(crisp);
        standin().script("/config.b64", 200, dumpJsonUtf8(config).toBase64(), times);
    };
    // Relies on fetchConfig asking the source again on each call. If it handed back the cached
    // configuration, a newly scripted provider would not show up here.
    const auto crispServed = [this]() -> QString {
        const RemoteConfig c = run(config->fetchConfig());
        return c.crisp;
    };
    const QStringList providers = {QStringLiteral("chatwoot://chat.example.test/token"),
                                   QStringLiteral("salesmartly://chat.example.test/widget"),
                                   QStringLiteral("00000000-0000-4000-8000-000000000000")};
    // The second round goes back to providers scripted before, so a replacement must also work
    // when the path has a longer history. Were lasting answers queued instead, the first provider
    // would be served throughout.
    for (int round = 0; round < 2; ++round)
        for (const QString &provider : providers) {
            scriptConfig(provider, -1);
            EXPECT_EQ(crispServed(), provider) << round;
            EXPECT_EQ(crispServed(), provider) << round; // for good
        }
    standin().reset();
    scriptConfig(QStringLiteral("first"), 1);
    scriptConfig(QStringLiteral("second"), 1);
    EXPECT_EQ(crispServed(), QStringLiteral("first"));
    EXPECT_EQ(crispServed(), QStringLiteral("second"));
    EXPECT_EQ(crispServed(), QStringLiteral("00000000-0000-4000-8000-000000000000"));
}

TEST_F(PanelConfigTest, FailedRawFileFallsBackToTheSplitTxtRecord) {
    standin().script("/config.b64", 404, "", -1);
    EXPECT_EQ(fetchOutcome(), QStringLiteral("ok: ") + standin().base());
    const Json asked = standin().requests("/resolve");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["params"]["name"], "config.tidewell.test");
    EXPECT_EQ(asked[0]["params"]["type"], "TXT");
    // The second resolver is asked as well, although the first one gives a usable record. The
    // lookup does not wait for a failure before turning to it.
    EXPECT_EQ(standin().requests("/dns-query")[0]["headers"]["Accept"], "application/dns-json");
}

TEST_F(PanelConfigTest, FirstResolverWinsEvenWhenTheSecondAnswersSooner) {
    standin().script("/config.b64", 404, "", -1);
    // The first resolver answers late; the second at once with other hosts.
    standin().script("/resolve", 200, "", 1, 300, true);
    const std::string other =
        dumpJson(configJson({"https://other.example"}, standin().base())).toStdString();
    // Shaped like a DNS-over-HTTPS JSON answer: 16 is the DNS type number of TXT, and the record's
    // text keeps its quotation marks inside the JSON string, as the parser expects to strip them.
    Json answer = {
        {"Status", 0},
        {"Answer",
         Json::array({Json{
             {"type", 16},
             {"data", "\"" + QByteArray::fromStdString(other).toBase64().toStdString() + "\""}}})}};
    standin().scriptJson("/dns-query", 200, answer);
    EXPECT_EQ(fetchOutcome(), QStringLiteral("ok: ") + standin().base());
}

TEST_F(PanelConfigTest, SecondResolverIsUsedWhenTheFirstFails) {
    standin().script("/config.b64", 404, "", -1);
    // The HTTP status is 200, but the body holds no Answer, so success has to be judged from the
    // content and not from the status alone.
    standin().scriptJson("/resolve", 200, Json{{"Status", 2}});
    EXPECT_EQ(fetchOutcome(), QStringLiteral("ok: ") + standin().base());
}

TEST_F(PanelConfigTest, UnreadableRecordsCountAsFailedSources) {
    Json bad = configJson({"https://a.example"}, standin().base());
    // The record is sent as plain JSON, a form the decoder accepts, so this string in place of a
    // number is what makes the source fail. Both resolvers must fail too, or the fetch would fall
    // back to them and succeed.
    bad["notice"] = "1";
    standin().scriptJson("/config.b64", 200, bad);
    standin().scriptJson("/resolve", 200, Json{{"Status", 3}});
    standin().scriptJson("/dns-query", 500, Json::object());
    EXPECT_EQ(fetchOutcome().toStdString(), "所有配置源都失败");
    EXPECT_FALSE(config->cachedConfig().has_value());
}

TEST_F(PanelConfigTest, NoSourcesAtAll) {
    config->setSettings(PanelSettings{});
    // Having no source gives a different message from having sources that failed.
    // checkAvailability turns the same condition into false plus an error type instead of
    // throwing.
    EXPECT_EQ(fetchOutcome().toStdString(), "没有可用的配置源");
    EXPECT_FALSE(run(config->checkAvailability()));
    EXPECT_EQ(config->lastErrorType(), QStringLiteral("CONFIG_ERROR"));
}

TEST_F(PanelConfigTest, CheckAvailabilityMakesTheAnsweringHostTheBase) {
    EXPECT_TRUE(run(config->checkAvailability()));
    EXPECT_FALSE(config->lastErrorType().has_value());
    // The listed host has no path, so normalisation adds /api/v1 before it becomes the client's
    // base.
    EXPECT_EQ(api->baseUrl(), standin().api());
}

TEST_F(PanelConfigTest, FirstHostToAnswerWinsWhateverItsPlaceInTheList) {
    const QString slow = standin().base() + "/slow";
    // The trailing slash is deliberate: the expected base is ".../fast", without the slash and
    // without /api/v1, since the host brings a path of its own.
    const QString fast = standin().base() + "/fast/";
    standin().scriptJson("/config.b64", 200, configJson({slow, fast}, standin().base()));
    // This host would also succeed, after 1500 ms. Probing one by one in list order would
    // therefore pick it, so the test passes only if the probes overlap.
    standin().script("/slow/guest/comm/config", 200, "{}", 1, 1500);
    standin().script("/fast/guest/comm/config", 200, "{}", 1);
    const auto found = run(config->findAvailableHost());
    EXPECT_EQ(found, standin().base() + "/fast");
    EXPECT_EQ(api->baseUrl(), standin().base() + "/fast");
}

TEST_F(PanelConfigTest, NoHostAnswering) {
    standin().scriptJson(
        "/config.b64", 200,
        configJson({standin().base() + "/a", standin().base() + "/b"}, standin().base()));
    standin().script("/a/guest/comm/config", 500, "", 1);
    standin().script("/b/guest/comm/config", 500, "", 1);
    EXPECT_FALSE(run(config->checkAvailability()));
    // The configuration itself was read, so the error type names the hosts; CONFIG_ERROR is what a
    // failed fetch gives.
    EXPECT_EQ(config->lastErrorType(), QStringLiteral("API_HOST_ERROR"));
    EXPECT_FALSE(api->baseUrl().has_value());
}

TEST_F(PanelConfigTest, EmptyHostListGivesNoneWithoutProbes) {
    standin().scriptJson("/config.b64", 200, configJson({}, standin().base()));
    EXPECT_FALSE(run(config->findAvailableHost()).has_value());
    EXPECT_EQ(standin().requests("/api/v1/guest/comm/config").size(), 0u);
}

TEST_F(PanelConfigTest, InitAppFindsThePanel) {
    run(InitService::initApp(config, std::chrono::milliseconds(0)));
    EXPECT_EQ(api->baseUrl(), standin().api());
}

TEST_F(PanelConfigTest, EndlessSourcesAndHostsFailWithinTheirLimits) {
    // Every address answers without end: the raw file, both resolvers, then
    // (with the record had from the stand-in) a listed host. Each ends at
    // the cap or the whole-answer limit, the discovery falls back as for an
    // unreachable address, and no answer was ever held whole.
    struct Case {
        const char *what;
        EndlessServer::Pace pace;
    };
    for (const Case &c : {Case{"flood", EndlessServer::Pace::flood},
                          Case{"trickle", EndlessServer::Pace::trickle}}) {
        SCOPED_TRACE(c.what);
        // A fresh server for each pace starts its request count at zero, which the exact count
        // below needs.
        EndlessServer endless(c.pace);
        // One pair of limits serves both paces: the flood reaches the cap of 262144 bytes, while
        // the trickle stays small and runs into the 400 ms.
        const AnswerLimits limits{256 * 1024, std::chrono::milliseconds(400)};
        config->setAnswerLimits(limits);
        PanelSettings s = config->settings();
        s.configSources = {endless.url(QStringLiteral("/config.json")),
                           QStringLiteral("config.tidewell.test")};
        s.aliDohUrl = endless.base();
        s.cloudflareDohUrl = endless.base();
        config->setSettings(s);
        EXPECT_FALSE(run(config->checkAvailability()));
        // On the second pass a configuration was already fetched during the first, yet the failure
        // must still be reported: an earlier success does not stand in for a fetch that fails now.
        EXPECT_EQ(config->lastErrorType(), QStringLiteral("CONFIG_ERROR"));
        // One request for the raw file and one to each resolver. A retry after a breached limit
        // would raise the count.
        EXPECT_EQ(endless.requests(), 3);

        s.configSources = {standin().base() + "/config.b64"};
        config->setSettings(s);
        standin().scriptJson("/config.b64", 200,
                             configJson({endless.base() + "/api/v1"}, standin().base()));
        EXPECT_FALSE(run(config->checkAvailability()));
        EXPECT_EQ(config->lastErrorType(), QStringLiteral("API_HOST_ERROR"));
        EXPECT_FALSE(api->baseUrl().has_value());
        EXPECT_LE(config->largestHeldAnswer(), limits.maxBytes + kHeldSlack);
    }
}

TEST(PanelHostNormalisation, PathsSchemesAndLoopback) {
    // An empty path or a lone slash becomes /api/v1; another path is kept without its trailing
    // slash. Surrounding spaces are dropped, and a host without a scheme gives no value. Plain
    // http passes for loopback addresses, IPv6 included.
    const QList<std::pair<QString, std::optional<QString>>> cases = {
        {"https://panel.example", "https://panel.example/api/v1"},
        {"https://panel.example/", "https://panel.example/api/v1"},
        {" https://panel.example/ ", "https://panel.example/api/v1"},
        {"https://panel.example/custom/v2", "https://panel.example/custom/v2"},
        {"https://panel.example/custom/", "https://panel.example/custom"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/api/v1"},
        {"http://localhost:8080/x", "http://localhost:8080/x"},
        {"http://[::1]:8080", "http://[::1]:8080/api/v1"},
        // Plain http to another machine would carry the token in the clear.
        {"http://panel.example", std::nullopt},
        {"panel.example", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[host, expected] : cases)
        EXPECT_EQ(ConfigService::normaliseHost(host), expected) << host.toStdString();
}

TEST(PanelConfigDecoding, PlainOrBase64ObjectsOnly) {
    const Json object = {{"a", 1}};
    const QByteArray text = dumpJsonUtf8(object);
    const QByteArray b64 = text.toBase64();
    // The text is chosen so that the two base64 alphabets differ: the bytes of "~~>" encode as
    // "fn4-" here but as "fn4+" in the standard one. A decoder that knows only the standard
    // alphabet would not get the object back.
    const QByteArray b64url =
        QByteArray("{\"k\":\"~~>>\"}").toBase64(QByteArray::Base64UrlEncoding);
    EXPECT_EQ(decodeConfigData(Json(text.toStdString())), object);
    EXPECT_EQ(decodeConfigData(Json("  " + b64.toStdString() + "\n")), object);
    EXPECT_EQ(decodeConfigData(Json(b64url.toStdString())), (Json{{"k", "~~>>"}}));
    EXPECT_EQ(decodeConfigData(object), object);
    // Base64 of something that is not an object: no second try as plain JSON.
    EXPECT_FALSE(decodeConfigData(Json(QByteArray("[1]").toBase64().toStdString())).has_value());
    EXPECT_FALSE(decodeConfigData(Json("[1,2]")).has_value());
    EXPECT_FALSE(decodeConfigData(Json("<html>")).has_value());
    EXPECT_FALSE(decodeConfigData(Json("")).has_value());
    EXPECT_FALSE(decodeConfigData(Json(5)).has_value());
}

TEST(PanelDnsTxt, PiecesAreJoinedInOrderAndOtherTypesSkipped) {
    const QByteArray b64 =
        dumpJsonUtf8(configJson({"https://h.example"}, "https://s.example")).toBase64();
    // The base64 is cut into three pieces: 40 characters and the next 10 as two quoted strings
    // within one TXT record, the rest in a second record. Joining must drop the quotes and the
    // space between, and skip the CNAME (type 5) ahead of them, or the text no longer decodes.
    const std::string first = b64.left(40).toStdString();
    const std::string rest = b64.mid(40).toStdString();
    const Json answer = {
        {"Status", 0},
        {"Answer", Json::array({Json{{"type", 5}, {"data", "cname.example."}},
                                Json{{"type", 16},
                                     {"data", "\"" + first + "\" \"" + rest.substr(0, 10) + "\""}},
                                Json{{"type", 16}, {"data", "\"" + rest.substr(10) + "\""}}})}};
    const auto config = ConfigService::processDnsTxtResponse(answer);
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->hosts, QList<QString>{"https://h.example"});
    // An empty list and a null Answer both give no value rather than an exception.
    EXPECT_FALSE(ConfigService::processDnsTxtResponse(Json{{"Answer", Json::array()}}).has_value());
    EXPECT_FALSE(ConfigService::processDnsTxtResponse(Json{{"Answer", nullptr}}).has_value());
}

TEST_F(PanelConfigTest, InitAppOnlyLogsWhenNoPanelIsFound) {
    config->setSettings(PanelSettings{});
    QStringList lines;
    // The logger outlives the test: the connection ends with this scope.
    QObject scope;
    // `scope` is the connection's context object, so its destruction disconnects the lambda. It is
    // declared after `lines` and thus destroyed first, which keeps the captured reference valid
    // for as long as the connection lives.
    QObject::connect(&commonPrint(), &CommonPrint::logged, &scope,
                     [&lines](const QString &l) { lines << l; });
    run(InitService::initApp(config, std::chrono::milliseconds(0)));
    EXPECT_TRUE(lines.contains(QStringLiteral("[Client] 警告: 无法获取有效的API配置")))
        << lines.join(u'\n').toStdString();
    EXPECT_FALSE(api->baseUrl().has_value());
}

TEST_F(PanelConfigTest, ConfigurationRequestsCarryTheClientHeadersAndNoToken) {
    // No discovery has run yet, so the base is set by hand for the login. The login comes before
    // the fetch because a missing Authorization header proves nothing unless a token exists.
    api->updateBaseUrl(standin().api());
    run(api->login(standin().demoEmail(), standin().demoPassword()));
    ASSERT_TRUE(api->token().has_value());
    run(config->fetchConfig());
    const Json asked = standin().requests("/config.b64");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["headers"]["User-Agent"], "Mozilla/5.0 (QtNetwork) Lanternfly");
    EXPECT_FALSE(asked[0]["headers"].contains("Authorization"));
}

TEST_F(PanelConfigTest, ClientsOverOneTransportKeepTheirOwnSettingsAndOutliveEachOther) {
    // The composition root hands one network access to both clients; what
    // each client sets must stay its own, and the access must outlive
    // whichever client goes first.
    PanelTransport transport;
    // A QPointer turns null when its object is deleted, so the check after the inner scope shows
    // whether destroying `fetcher` took the shared network access with it.
    const QPointer<QNetworkAccessManager> reads(&transport.reads());
    // Declared after `transport` and before `fetcher`, so destruction runs in the reverse order
    // and neither client outlives what it was given.
    ApiService panel(transport);
    panel.updateBaseUrl(standin().api());
    {
        ConfigService fetcher(transport, &panel);
        PanelSettings s;
        s.configSources = {standin().base() + "/config.b64"};
        fetcher.setSettings(s);
        run(panel.login(standin().demoEmail(), standin().demoPassword()));
        ASSERT_TRUE(panel.token().has_value());
        EXPECT_FALSE(run(fetcher.fetchConfig()).hosts.isEmpty());
    }
    ASSERT_TRUE(reads);
    // A real request after `fetcher` is gone shows that the shared access still works, and its
    // header below shows that `panel` kept its own token.
    run(panel.fetchUserInfo());
    const Json config = standin().requests("/config.b64");
    ASSERT_EQ(config.size(), 1u);
    EXPECT_FALSE(config[0]["headers"].contains("Authorization"));
    const Json info = standin().requests(QStringLiteral("/api/v1/user/info"));
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0]["headers"]["Authorization"], toStd(*panel.token()));
}
