// The stored app configuration: defaults, tolerant parts, whole-read failures,
// the legacy access-control move, the writer and the stored-text reader.
#include "json_text.h"
#include "models/config.h"

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

Config read(const char *text) {
    return Config::compatibleFromJson(parse(text));
}

::testing::AssertionResult readFails(const char *text) {
    try {
        Config::compatibleFromJson(parse(text));
        return ::testing::AssertionFailure() << text << " was read";
    } catch (const JsonReadError &) {
        return ::testing::AssertionSuccess();
    }
}

} // namespace

TEST(Config, EmptyObjectIsTheDefaultConfig) {
    const Config c = read("{}");
    EXPECT_EQ(c, Config{});
    EXPECT_EQ(c.themeProps, defaultThemeProps());
    EXPECT_EQ(c.themeProps.primaryColor, 4287317267LL);
    EXPECT_EQ(c.themeProps.themeMode, ThemeMode::light);
    EXPECT_EQ(c.appSetting.dashboardWidgets,
              (QList<DashboardWidget>{DashboardWidget::outboundMode, DashboardWidget::tunButton}));
    EXPECT_EQ(c.networkProps.bypassDomain.size(), 17);
    EXPECT_EQ(c.networkProps.bypassDomain.at(5), "localhost");
    EXPECT_EQ(c.networkProps.bypassDomain.last(), "192.168.*");
    EXPECT_FALSE(c.currentProfile().has_value());
}

TEST(Config, DefaultConfigRoundTripsThroughTheStoredText) {
    const Config c;
    const auto back = readStoredConfig(storedConfigText(c));
    ASSERT_TRUE(back.config.has_value()) << back.error.toStdString();
    EXPECT_EQ(*back.config, c);
}

TEST(Config, WriterGivesEveryKeyInDeclaredOrder) {
    const Json j = tw::toJson(Config{});
    std::vector<std::string> keys;
    for (const auto &[k, v] : j.items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"appSetting", "profiles", "hotKeyActions",
                                              "currentProfileId", "overrideDns", "dav",
                                              "networkProps", "vpnProps", "themeProps",
                                              "proxiesStyle", "windowProps", "patchClashConfig"}));
    EXPECT_TRUE(j["currentProfileId"].is_null());
    EXPECT_TRUE(j["dav"].is_null());
    EXPECT_EQ(j["appSetting"]["dashboardWidgets"], parse(R"(["outboundMode","tunButton"])"));
    EXPECT_EQ(j["themeProps"].dump(),
              R"({"primaryColor":4287317267,"themeMode":"light","pureBlack":false})");
    EXPECT_EQ(j["windowProps"].dump(), R"({"width":900.0,"height":600.0,"top":null,"left":null})");
    EXPECT_EQ(j["vpnProps"]["accessControl"]["mode"], "rejectSelected");
}

TEST(Config, ThemePropsReader) {
    struct Case {
        const char *json;
        ThemeProps expected;
    };
    ThemeProps system; // primaryColor none, system, no pure black
    ThemeProps dark;
    dark.themeMode = ThemeMode::dark;
    dark.primaryColor = 4287317267LL;
    dark.pureBlack = true;
    const Case cases[] = {
        {R"({"themeProps":{}})", system},
        {R"({"themeProps":null})", defaultThemeProps()},
        {R"({"themeProps":{"themeMode":"blue"}})", defaultThemeProps()},
        {R"({"themeProps":{"themeMode":"Dark"}})", defaultThemeProps()},
        {R"({"themeProps":{"pureBlack":"yes"}})", defaultThemeProps()},
        {R"({"themeProps":{"primaryColor":"red"}})", defaultThemeProps()},
        {R"({"themeProps":{"themeMode":"dark","primaryColor":4287317267.8,"pureBlack":true}})",
         dark},
    };
    for (const auto &c : cases)
        EXPECT_EQ(read(c.json).themeProps, c.expected) << c.json;
    EXPECT_TRUE(readFails(R"({"themeProps":5})"));
    EXPECT_TRUE(readFails(R"({"themeProps":[]})"));
}

TEST(Config, DashboardWidgetsFallBackAsAWholeButKeepTheOtherSettings) {
    const QList<DashboardWidget> defaults{DashboardWidget::outboundMode,
                                          DashboardWidget::tunButton};
    struct Case {
        const char *widgets;
        QList<DashboardWidget> expected;
    };
    const Case cases[] = {
        {R"(["proxySelector","notACard"])", defaults},
        {R"(["proxySelector",null])", defaults},
        {R"(["proxySelector",3])", defaults},
        {R"([])", {}},
        {R"(null)", defaults},
        {R"(["trafficUsage","proxySelector"])",
         {DashboardWidget::trafficUsage, DashboardWidget::proxySelector}},
    };
    for (const auto &c : cases) {
        const std::string text =
            std::string(R"({"appSetting":{"openLogs":true,"dashboardWidgets":)") + c.widgets + "}}";
        const Config config = read(text.c_str());
        EXPECT_EQ(config.appSetting.dashboardWidgets, c.expected) << text;
        EXPECT_TRUE(config.appSetting.openLogs) << text;
    }
    EXPECT_TRUE(readFails(R"({"appSetting":{"dashboardWidgets":"proxySelector"}})"));
    EXPECT_EQ(dashboardWidgetsSafeFormJson(Json()), defaults);
}

TEST(Config, NumbersAndNullsTakeTheirDefaultsOrAreTruncated) {
    const Config c = read(R"({
        "overrideDns": null,
        "appSetting": {"closeConnections": null, "locale": "zh_CN"},
        "windowProps": {"width": 1024},
        "hotKeyActions": [{"action": "view", "key": 458756.7, "modifiers": ["alt"]}]
    })");
    EXPECT_FALSE(c.overrideDns);
    EXPECT_TRUE(c.appSetting.closeConnections);
    EXPECT_EQ(c.appSetting.locale, QString("zh_CN"));
    EXPECT_DOUBLE_EQ(c.windowProps.width, 1024.0);
    EXPECT_DOUBLE_EQ(c.windowProps.height, 600.0);
    EXPECT_FALSE(c.windowProps.top.has_value());
    EXPECT_FALSE(c.windowProps.left.has_value());
    ASSERT_EQ(c.hotKeyActions.size(), 1);
    EXPECT_EQ(c.hotKeyActions[0].key, 458756);
}

TEST(Config, HotKeyModifiersAreASet) {
    const Config c =
        read(R"({"hotKeyActions":[{"action":"start","modifiers":["control","control","shift"]}]})");
    ASSERT_EQ(c.hotKeyActions.size(), 1);
    const HotKeyAction &h = c.hotKeyActions[0];
    EXPECT_EQ(h.action, HotAction::start);
    EXPECT_FALSE(h.key.has_value());
    EXPECT_EQ(h.modifiers,
              (OrderedSet<KeyboardModifier>{KeyboardModifier::control, KeyboardModifier::shift}));
    EXPECT_EQ(tw::toJson(h).dump(),
              R"({"action":"start","key":null,"modifiers":["control","shift"]})");
}

TEST(Config, AWrongValueAnywhereFailsTheWholeRead) {
    const char *cases[] = {
        R"({"networkProps":{"routeMode":"tunnel"}})",
        R"({"networkProps":{"bypassDomain":["a",1]}})",
        R"({"overrideDns":"true"})",
        R"({"currentProfileId":5})",
        R"({"profiles":{}})",
        R"({"profiles":[{"id":"data"}]})", // no autoUpdateDuration
        R"({"profiles":[{"id":"data","autoUpdateDuration":1,"lastUpdateDate":"yesterday"}]})",
        R"({"hotKeyActions":[{"key":4}]})", // no action
        R"({"hotKeyActions":[{"action":"start","modifiers":["hyper"]}]})",
        R"({"dav":{"user":"u"}})", // no uri
        R"({"dav":{"uri":"https://d","user":7}})",
        R"({"dav":{"uri":"https://d","user":"u","password":1}})",
        R"({"vpnProps":{"accessControl":{"mode":"all"}}})",
        R"({"proxiesStyle":{"iconMap":{"g":1}}})",
        R"({"proxiesStyle":{"layout":"Standard"}})",
        R"({"windowProps":{"top":"10"}})",
        R"({"appSetting":[]})",
        R"({"patchClashConfig":{"mode":"Rule"}})",
    };
    for (const char *c : cases)
        EXPECT_TRUE(readFails(c));
}

TEST(Config, DavKeepsItsPasswordOutOfTheJsonAndTheTextForm) {
    const Config c =
        read(R"({"dav":{"uri":"https://dav.example","user":"me","password":"s3cret"}})");
    ASSERT_TRUE(c.dav.has_value());
    EXPECT_EQ(c.dav->fileName, "backup.zip");
    EXPECT_EQ(c.dav->password, "s3cret"); // a legacy password is taken, to be moved
    const Json written = tw::toJson(c)["dav"];
    EXPECT_EQ(written.dump(),
              R"({"uri":"https://dav.example","user":"me","fileName":"backup.zip"})");
    EXPECT_EQ(toString(*c.dav), "DAV(uri: https://dav.example, user: me, fileName: backup.zip)");
    EXPECT_FALSE(toString(c).contains("s3cret"));
    EXPECT_FALSE(QString::fromUtf8(storedConfigText(c)).contains("s3cret"));
}

TEST(Config, LegacyAccessControlMovesIntoVpnProps) {
    const Config moved =
        read(R"({"accessControl":{"mode":"acceptSelected"},"isAccessControl":true,"vpnProps":{}})");
    EXPECT_TRUE(moved.vpnProps.accessControl.enable);
    EXPECT_EQ(moved.vpnProps.accessControl.mode, AccessControlMode::acceptSelected);
    EXPECT_TRUE(moved.vpnProps.enable);
    EXPECT_TRUE(moved.vpnProps.systemProxy);
    EXPECT_TRUE(moved.vpnProps.ipv6);
    EXPECT_TRUE(moved.vpnProps.allowBypass);

    // Without "isAccessControl" the switch is null, so off.
    const Config noFlag =
        read(R"({"accessControl":{"enable":true,"acceptList":["a"]},"vpnProps":{}})");
    EXPECT_FALSE(noFlag.vpnProps.accessControl.enable);
    EXPECT_EQ(noFlag.vpnProps.accessControl.acceptList, QList<QString>{"a"});

    // Without "vpnProps" the legacy filter is dropped.
    const Config dropped =
        read(R"({"accessControl":{"mode":"acceptSelected"},"isAccessControl":true})");
    EXPECT_EQ(dropped.vpnProps, VpnProps{});

    // A legacy value that is not an object is ignored; the legacy keys are not written back.
    const Config ignored =
        read(R"({"accessControl":"on","isAccessControl":true,"vpnProps":{"ipv6":false}})");
    EXPECT_FALSE(ignored.vpnProps.ipv6);
    EXPECT_EQ(ignored.vpnProps.accessControl, AccessControl{});
    EXPECT_FALSE(tw::toJson(moved).contains("accessControl"));
    EXPECT_FALSE(tw::toJson(moved).contains("isAccessControl"));

    // The plain reader does not move anything.
    EXPECT_EQ(
        Config::fromJson(parse(R"({"accessControl":{"mode":"acceptSelected"},"vpnProps":{}})"))
            .vpnProps.accessControl.mode,
        AccessControlMode::rejectSelected);
}

TEST(Config, LegacyMoveThatCannotFinishLeavesTheJudgementToTheReader) {
    // vpnProps is not an object: the move stops and the reader fails on the kind.
    EXPECT_TRUE(readFails(R"({"accessControl":{},"isAccessControl":true,"vpnProps":3})"));
    // A switch of the wrong kind reaches the reader through the move and fails it.
    EXPECT_TRUE(readFails(R"({"accessControl":{},"isAccessControl":"yes","vpnProps":{}})"));
}

TEST(Config, CurrentProfileIsTheFirstWithThatId) {
    Config c;
    Profile a = Profile::normal(QString("first"));
    Profile b = Profile::normal(QString("second"));
    Profile other = Profile::normal(QString("other"));
    other.id = "other";
    c.profiles = {other, a, b};
    EXPECT_FALSE(c.currentProfile().has_value());
    c.currentProfileId = "data";
    ASSERT_TRUE(c.currentProfile().has_value());
    EXPECT_EQ(c.currentProfile()->label, QString("first"));
    c.currentProfileId = "missing";
    EXPECT_FALSE(c.currentProfile().has_value());
}

TEST(Config, RichConfigRoundTrips) {
    Config c;
    c.appSetting.locale = "ja";
    c.appSetting.dashboardWidgets = {DashboardWidget::campusNetwork};
    Profile p = Profile::normal(QString("Sub"), "https://example.com/sub");
    p.lastUpdateDate = DateTime::fromLocal(2025, 3, 1, 9, 5, 7, 250123);
    p.subscriptionInfo = SubscriptionInfo{1, 2, 3, 4};
    p.selectedMap.insert("GLOBAL", "node");
    p.unfoldSet.insert("GLOBAL");
    c.profiles = {p};
    c.currentProfileId = "data";
    c.hotKeyActions = {HotKeyAction{HotAction::tun, 458756, {KeyboardModifier::meta}}};
    c.dav = DAV{"https://dav", "me", "", "b.zip"};
    c.networkProps.routeMode = RouteMode::config;
    c.vpnProps.accessControl.rejectList = {"x.exe"};
    c.themeProps = ThemeProps{};
    c.proxiesStyle.iconMap.insert("g", "https://icon");
    c.windowProps.top = 12.5;
    c.patchClashConfig.mode = Mode::global;
    const auto back = readStoredConfig(storedConfigText(c));
    ASSERT_TRUE(back.config.has_value()) << back.error.toStdString();
    EXPECT_EQ(*back.config, c);
    EXPECT_FALSE(back.davPasswordInText);
}

TEST(Config, StoredTextReaderReportsWhyItFailed) {
    struct Case {
        QByteArray text;
        const char *errorPart;
    };
    const Case cases[] = {
        {"not json", "not JSON"},
        {"[1,2]", "not a JSON object"},
        {R"({"networkProps":{"routeMode":"tunnel"}})", "tunnel"},
        {R"({"dav":{"user":"u"}})", "uri"},
    };
    for (const auto &c : cases) {
        const auto r = readStoredConfig(c.text);
        EXPECT_FALSE(r.config.has_value()) << c.text.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String(c.errorPart))) << r.error.toStdString();
    }
    const auto ok =
        readStoredConfig(QByteArray(R"({"dav":{"uri":"u","user":"v","password":"p"}})"));
    ASSERT_TRUE(ok.config.has_value());
    EXPECT_TRUE(ok.error.isEmpty());
    EXPECT_TRUE(ok.davPasswordInText);
}

TEST(Config, CopyWithChangesOnePart) {
    const Config c;
    const Config changed = copyWith(c, [](Config &r) { r.patchClashConfig.tun.enable = true; });
    EXPECT_TRUE(changed.patchClashConfig.tun.enable);
    EXPECT_FALSE(c.patchClashConfig.tun.enable);
    EXPECT_NE(changed, c);
    EXPECT_EQ(copyWith(c, [](Config &) {}), c);
    EXPECT_EQ(qHash(copyWith(c, [](Config &) {})), qHash(c));
}
