// The update manifest: where it is fetched from and how it is normalised.

#include "log/common_print.h"
#include "panel/api_service.h"
#include "panel/app_update.h"
#include "panel/config_service.h"
#include "panel_standin_fixture.h"

#include "endless_server.h"

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

TEST(PanelUpdateManifest, NormalisedFromTopLevelAndWindowsEntry) {
    struct Case {
        const char *manifest;
        const char *expected;
    };
    const QList<Case> cases = {
        {R"({"version":"2.0.0","platforms":{"windows":{"download_url":"https://d/win.exe"}}})",
         R"({"version":"2.0.0","body":"新版本发布","download_url":"https://d/win.exe"})"},
        {R"({"version":2,"body":"notes","download_url":"https://d/x"})",
         R"({"version":"2","body":"notes","download_url":"https://d/x"})"},
        {R"({"version":"1.1","platforms":[{"windows":{"version":"9"}}]})",
         R"({"version":"1.1","body":"新版本发布","download_url":null})"},
        {R"({"version":"1.2","platforms":{"windows":{"version":null,"body":"win notes"}}})",
         R"({"version":"1.2","body":"win notes","download_url":null})"},
        {R"({"platforms":{"windows":"x"}})",
         R"({"version":"1.0.0","body":"新版本发布","download_url":null})"},
        {R"({"version":1.5,"platforms":{"windows":{"version":"3.0","download_url":"w"}}})",
         R"({"version":"3.0","body":"新版本发布","download_url":"w"})"},
    };
    for (const auto &c : cases) {
        const auto manifest = parseJson(QByteArray(c.manifest));
        ASSERT_TRUE(manifest.has_value());
        EXPECT_EQ(dumpJson(extractPlatformSpecificUpdateInfo(*manifest)).toStdString(), c.expected)
            << c.manifest;
    }
}

namespace {

class PanelUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin().reset();
        api = new ApiService;
        config = new ConfigService(api);
        api->setConfigService(config);
        api->updateBaseUrl(standin().api());
        api->setRetryUnit(std::chrono::milliseconds(5));
        PanelSettings s;
        s.configSources = {standin().base() + "/config.json"};
        s.updateManifestUrl = standin().base() + "/update.b64";
        config->setSettings(s);
    }
    static PanelStandin &standin() { return PanelStandin::instance(); }
    ApiService *api = nullptr;
    ConfigService *config = nullptr;
};

} // namespace

TEST_F(PanelUpdateTest, ManifestFromTheConfiguredAddressWithoutTheToken) {
    run(api->login(standin().demoEmail(), standin().demoPassword()));
    const auto update = run(api->checkAppUpdate());
    ASSERT_TRUE(update.has_value());
    EXPECT_EQ(update->version, QStringLiteral("9.9.0"));
    EXPECT_EQ(update->downloadUrl, standin().base() + "/download/win/Tidewell-9.9.0-setup.exe");
    const Json asked = standin().requests("/update.json");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0]["headers"].contains("Authorization"));
    EXPECT_EQ(asked[0]["headers"]["Accept"], "application/json");
}

TEST_F(PanelUpdateTest, Base64ManifestIsDecoded) {
    const QByteArray manifest =
        R"({"version":"2.0.0","platforms":{"windows":{"download_url":"https://d/w.exe"}}})";
    standin().script("/update.json", 200, manifest.toBase64());
    const auto update = run(api->checkAppUpdate());
    ASSERT_TRUE(update.has_value());
    EXPECT_EQ(dumpJson(toJson(*update)).toStdString(),
              R"({"version":"2.0.0","body":"新版本发布","download_url":"https://d/w.exe"})");
}

TEST_F(PanelUpdateTest, BuiltInAddressWhenNoConfigurationIsHad) {
    standin().script("/config.json", 404, "", -1);
    const auto update = run(api->checkAppUpdate());
    ASSERT_TRUE(update.has_value());
    EXPECT_EQ(update->version, QStringLiteral("9.9.0"));
    EXPECT_EQ(standin().requests("/update.b64").size(), 1u);
}

TEST_F(PanelUpdateTest, FailuresGiveNone) {
    standin().script("/update.json", 404, R"({"version":"1"})", 1);
    EXPECT_FALSE(run(api->checkAppUpdate()).has_value());
    standin().script("/update.json", 200, "", 1);
    EXPECT_FALSE(run(api->checkAppUpdate()).has_value());
    standin().script("/update.json", 200, "[1,2]", 1);
    EXPECT_FALSE(run(api->checkAppUpdate()).has_value());
}

TEST_F(PanelUpdateTest, AnEndlessManifestFailsWithItsTextAndIsReadOnce) {
    // The manifest has a cap of its own, far below the panel's; a trickle
    // meets the whole-answer limit. Neither is sent again, and the check the
    // user asks for shows the text.
    struct Case {
        const char *what;
        EndlessServer::Pace pace;
        QString text;
    };
    const Case cases[] = {
        {"flood", EndlessServer::Pace::flood, answerTooLargeText()},
        {"trickle", EndlessServer::Pace::trickle, answerTooSlowText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EndlessServer endless(c.pace);
        PanelSettings s;
        s.updateManifestUrl = endless.url(QStringLiteral("/update.json"));
        config->setSettings(s); // no configuration source: the built-in address
        // Far away for the flood, so that only the cap can end it.
        api->setAnswerLimits(
            {ApiService::kAnswerLimits.maxBytes, c.pace == EndlessServer::Pace::flood
                                                     ? std::chrono::milliseconds(30000)
                                                     : std::chrono::milliseconds(400)});
        QString text;
        try {
            run(api->fetchAppUpdate());
        } catch (const ApiError &e) {
            text = e.text();
        }
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(endless.requests(), 1);
        EXPECT_LE(api->largestHeldAnswer(), ApiService::kUpdateManifestMaxBytes + kHeldSlack);
        EXPECT_FALSE(run(api->checkAppUpdate()).has_value());
    }
}

TEST_F(PanelUpdateTest, LogLinesCarryNoCredentialsOrQueryOfTheAddress) {
    standin().script("/config.json", 404, "", -1);
    PanelSettings s;
    s.configSources = {standin().base() + "/config.json"};
    s.updateManifestUrl =
        QStringLiteral("http://someone:hunter2@127.0.0.1:%1/update.json?key=k3y").arg(closedPort());
    config->setSettings(s);
    QStringList lines;
    QObject scope; // the connection ends with this test
    QObject::connect(&commonPrint(), &CommonPrint::logged, &scope,
                     [&lines](const QString &line) { lines << line; });
    EXPECT_FALSE(run(api->checkAppUpdate()).has_value());
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains(u"someone") || line.contains(u"hunter2") ||
                     line.contains(u"k3y"))
            << line.toStdString();
    }
}
