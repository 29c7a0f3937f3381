// The stored app configuration: defaults, tolerant parts, values that do not
// read and take their defaults alone, the legacy access-control move, the
// writer and the stored-text reader.
#include "json_text.h"
#include "models/config.h"

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

// Goes through the tolerant reader, which also performs the legacy access-control move;
// Config::fromJson does not. What was left out is discarded here, and droppedFrom returns it.
Config read(const char *text) {
    return Config::compatibleFromJson(parse(text));
}

// What the reader left out of a stored text.
QStringList droppedFrom(const char *text) {
    QStringList dropped;
    Config::compatibleFromJson(parse(text), &dropped);
    return dropped;
}

} // namespace

TEST(Config, EmptyObjectIsTheDefaultConfig) {
    const Config c = read("{}");
    EXPECT_EQ(c, Config{});
    // The default theme of a configuration is not ThemeProps{}. One has a colour and light mode,
    // the other has no colour and follows the system, so the two must not be swapped.
    EXPECT_EQ(c.themeProps, defaultThemeProps());
    // The value is above 2147483647, the largest signed 32-bit number, so the member and this
    // literal need a wider type.
    EXPECT_EQ(c.themeProps.primaryColor, 4287317267LL);
    EXPECT_EQ(c.themeProps.themeMode, ThemeMode::light);
    EXPECT_EQ(c.appSetting.dashboardWidgets,
              (QList<DashboardWidget>{DashboardWidget::outboundMode, DashboardWidget::tunButton}));
    // The count and three positions stand in for the full list of 17, so inserting or reordering
    // entries is likely to need a change here too.
    EXPECT_EQ(c.networkProps.bypassDomain.size(), 17);
    EXPECT_EQ(c.networkProps.bypassDomain.at(5), "localhost");
    EXPECT_EQ(c.networkProps.bypassDomain.last(), "192.168.*");
    EXPECT_FALSE(c.currentProfile().has_value());
}

TEST(Config, DefaultConfigRoundTripsThroughTheStoredText) {
    const Config c;
    const auto back = readStoredConfig(storedConfigText(c));
    // The optional is dereferenced on the next line, so the test has to stop here on failure, with
    // the reader's own error as the message.
    ASSERT_TRUE(back.config.has_value()) << back.error.toStdString();
    EXPECT_EQ(*back.config, c);
}

TEST(Config, WriterGivesEveryKeyInDeclaredOrder) {
    const Json j = tw::toJson(Config{});
    std::vector<std::string> keys;
    for (const auto &[k, v] : j.items())
        keys.push_back(k);
    // The comparison is by position, so a new member must be added here at the place where the
    // writer puts it.
    EXPECT_EQ(keys, (std::vector<std::string>{"appSetting", "profiles", "hotKeyActions",
                                              "currentProfileId", "overrideDns", "dav",
                                              "networkProps", "vpnProps", "themeProps",
                                              "proxiesStyle", "windowProps", "patchClashConfig"}));
    // Unset optionals are written as null, which keeps the set of keys the same for every
    // configuration.
    EXPECT_TRUE(j["currentProfileId"].is_null());
    EXPECT_TRUE(j["dav"].is_null());
    EXPECT_EQ(j["appSetting"]["dashboardWidgets"], parse(R"(["outboundMode","tunButton"])"));
    EXPECT_EQ(j["themeProps"].dump(),
              R"({"primaryColor":4287317267,"themeMode":"light","pureBlack":false})");
    // Width and height are floating-point members and show it in the text: 900.0, not 900. Unset
    // positions are null and not 0, which would be a real position.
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
    // An empty object and null are different inputs. The empty object is read member by member and
    // gives ThemeProps{}, while null gives the configuration's default theme. One unreadable
    // member also replaces the whole theme with that default, and wrong case counts as unreadable:
    // "Dark" fails where "dark" reads.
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
    // Not an object: the theme alone falls back, and says so.
    for (const char *text :
         {R"({"themeProps":5,"overrideDns":true})", R"({"themeProps":[],"overrideDns":true})"}) {
        EXPECT_EQ(read(text).themeProps, defaultThemeProps()) << text;
        // The neighbouring value must survive. It is true in the text and false by default, so it
        // can only have come from the text.
        EXPECT_TRUE(read(text).overrideDns) << text;
        EXPECT_EQ(droppedFrom(text).size(), 1) << text;
    }
}

TEST(Config, DashboardWidgetsFallBackAsAWholeButKeepTheOtherSettings) {
    const QList<DashboardWidget> defaults{DashboardWidget::outboundMode,
                                          DashboardWidget::tunButton};
    struct Case {
        const char *widgets;
        QList<DashboardWidget> expected;
    };
    // One bad entry discards the list, including the valid "proxySelector" before it. An empty
    // list is a valid choice and stays empty, while null means that nothing was chosen and gives
    // the defaults.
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
        // The widget text is pasted in unquoted, so each case can be a JSON value of any kind.
        // Next to it, openLogs is set to true against its default of false, to show that the other
        // settings are kept.
        const std::string text =
            std::string(R"({"appSetting":{"openLogs":true,"dashboardWidgets":)") + c.widgets + "}}";
        const Config config = read(text.c_str());
        EXPECT_EQ(config.appSetting.dashboardWidgets, c.expected) << text;
        EXPECT_TRUE(config.appSetting.openLogs) << text;
    }
    const char *notAList = R"({"appSetting":{"openLogs":true,"dashboardWidgets":"proxySelector"}})";
    EXPECT_EQ(read(notAList).appSetting.dashboardWidgets, defaults);
    EXPECT_TRUE(read(notAList).appSetting.openLogs);
    // The list reader can also be called on its own, and a null value then gives the defaults.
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
    // The default of this setting is true, so null is shown to mean "use the default" and not
    // "off".
    EXPECT_TRUE(c.appSetting.closeConnections);
    EXPECT_EQ(c.appSetting.locale, QString("zh_CN"));
    // The text has an integer, which a floating-point member accepts.
    EXPECT_DOUBLE_EQ(c.windowProps.width, 1024.0);
    EXPECT_DOUBLE_EQ(c.windowProps.height, 600.0);
    EXPECT_FALSE(c.windowProps.top.has_value());
    EXPECT_FALSE(c.windowProps.left.has_value());
    ASSERT_EQ(c.hotKeyActions.size(), 1);
    // The key code is truncated and not rounded: 458756.7 gives 458756, not 458757.
    EXPECT_EQ(c.hotKeyActions[0].key, 458756);
}

TEST(Config, HotKeyModifiersAreASet) {
    // "control" appears twice in the text, and the absent key must read as no value.
    const Config c =
        read(R"({"hotKeyActions":[{"action":"start","modifiers":["control","control","shift"]}]})");
    ASSERT_EQ(c.hotKeyActions.size(), 1);
    const HotKeyAction &h = c.hotKeyActions[0];
    EXPECT_EQ(h.action, HotAction::start);
    EXPECT_FALSE(h.key.has_value());
    EXPECT_EQ(h.modifiers,
              (OrderedSet<KeyboardModifier>{KeyboardModifier::control, KeyboardModifier::shift}));
    // The modifiers are written in the order in which they were first read, so the stored text is
    // stable from one save to the next.
    EXPECT_EQ(tw::toJson(h).dump(),
              R"({"action":"start","key":null,"modifiers":["control","shift"]})");
}

namespace {

// A stored configuration with a setting changed in every part.
Json storedDocument() {
    // The damage test below relies on this document reading without complaint and on the values it
    // damages differing from their defaults. A stored value equal to its default would hide
    // whether the fallback took place. Each call parses a fresh copy, so a case can change its own
    // without touching the others.
    return parse(R"({
        "appSetting": {"locale": "ja", "openLogs": true, "testUrl": "https://probe.example/204",
                       "dashboardWidgets": ["trafficUsage"]},
        "profiles": [
            {"id": "data", "label": "Home", "autoUpdateDuration": 86400000000,
             "lastUpdateDate": "2025-03-01T09:05:07.250"},
            {"id": "work", "label": "Work", "autoUpdateDuration": 3600000000}],
        "hotKeyActions": [{"action": "start", "key": 458756, "modifiers": ["alt"]},
                          {"action": "view", "key": 458757}],
        "currentProfileId": "work",
        "overrideDns": true,
        "dav": {"uri": "https://dav.example", "user": "me"},
        "networkProps": {"systemProxy": false, "bypassDomain": ["*.example"],
                         "routeMode": "config"},
        "vpnProps": {"ipv6": false, "accessControl": {"enable": true, "mode": "acceptSelected"}},
        "themeProps": {"themeMode": "dark", "primaryColor": 4278190335},
        "proxiesStyle": {"layout": "tight", "iconMap": {"g": "https://icon"}},
        "windowProps": {"width": 1024, "top": 10},
        "patchClashConfig": {"mixed-port": 7111, "mode": "global"}
    })");
}

} // namespace

TEST(Config, AValueThatDoesNotReadTakesItsDefaultAloneAndIsNamed) {
    QStringList none;
    const Config stored = Config::compatibleFromJson(storedDocument(), &none);
    // The baseline must be complete: anything already left out here would show up in every case
    // below and blur which value caused it.
    ASSERT_TRUE(none.isEmpty()) << none.join("; ").toStdString();
    // The expected edits index into these lists and remove entries from them, so the sizes are
    // asserted before any case runs.
    ASSERT_EQ(stored.profiles.size(), 2);
    ASSERT_EQ(stored.hotKeyActions.size(), 2);
    ASSERT_TRUE(stored.dav.has_value());

    struct Case {
        const char *where; // JSON pointer of the damaged value
        const char *value;
        const char *named; // the path the reader names
        // Edits a copy of the intact configuration into what the reader should return, so each
        // case states only the difference.
        std::function<void(Config &)> expected;
    };
    // How much is lost depends on what the value belongs to. An ordinary setting falls back alone.
    // A required member takes its entry along: without a readable autoUpdateDuration the whole
    // profile goes, and the name given is "profiles[0]", the thing left out, not the member. An
    // optional lastUpdateDate is cleared by itself. Lists of plain values fall back whole, and dav
    // disappears when its uri or user is bad. Removing profile "work" leaves currentProfileId
    // pointing at it, as the reader does not adjust other members.
    const Case cases[] = {
        {"/profiles", R"("x")", "profiles", [](Config &c) { c.profiles.clear(); }},
        {"/hotKeyActions", "5", "hotKeyActions", [](Config &c) { c.hotKeyActions.clear(); }},
        {"/themeProps", "[]", "themeProps", [](Config &c) { c.themeProps = defaultThemeProps(); }},
        {"/appSetting", "[]", "appSetting", [](Config &c) { c.appSetting = AppSettingProps{}; }},
        {"/appSetting/testUrl", "5", "appSetting.testUrl",
         [](Config &c) { c.appSetting.testUrl = AppSettingProps::defaultTestUrl(); }},
        {"/appSetting/openLogs", R"("yes")", "appSetting.openLogs",
         [](Config &c) { c.appSetting.openLogs = false; }},
        {"/appSetting/dashboardWidgets", R"("trafficUsage")", "appSetting.dashboardWidgets",
         [](Config &c) { c.appSetting.dashboardWidgets = defaultDashboardWidgets(); }},
        {"/currentProfileId", "5", "currentProfileId",
         [](Config &c) { c.currentProfileId.reset(); }},
        {"/overrideDns", R"("true")", "overrideDns", [](Config &c) { c.overrideDns = false; }},
        {"/profiles/0/autoUpdateDuration", "null", "profiles[0]",
         [](Config &c) { c.profiles.removeFirst(); }},
        {"/profiles/1", R"("x")", "profiles[1]", [](Config &c) { c.profiles.removeLast(); }},
        {"/profiles/0/lastUpdateDate", R"("yesterday")", "profiles[0].lastUpdateDate",
         [](Config &c) { c.profiles[0].lastUpdateDate.reset(); }},
        {"/hotKeyActions/0/modifiers", R"(["hyper"])", "hotKeyActions[0].modifiers",
         [](Config &c) { c.hotKeyActions[0].modifiers = {}; }},
        {"/hotKeyActions/1/action", R"("fly")", "hotKeyActions[1]",
         [](Config &c) { c.hotKeyActions.removeLast(); }},
        {"/dav/uri", "null", "dav", [](Config &c) { c.dav.reset(); }},
        {"/dav/user", "7", "dav", [](Config &c) { c.dav.reset(); }},
        {"/networkProps/routeMode", R"("tunnel")", "networkProps.routeMode",
         [](Config &c) { c.networkProps.routeMode = RouteMode::bypassPrivate; }},
        {"/networkProps/bypassDomain", R"(["a",1])", "networkProps.bypassDomain",
         [](Config &c) { c.networkProps.bypassDomain = NetworkProps::defaultBypassDomain(); }},
        {"/vpnProps", "3", "vpnProps", [](Config &c) { c.vpnProps = VpnProps{}; }},
        {"/vpnProps/accessControl/mode", R"("all")", "vpnProps.accessControl.mode",
         [](Config &c) { c.vpnProps.accessControl.mode = AccessControlMode::rejectSelected; }},
        {"/proxiesStyle/iconMap", R"({"g":1})", "proxiesStyle.iconMap",
         [](Config &c) { c.proxiesStyle.iconMap = {}; }},
        {"/proxiesStyle/layout", R"("Standard")", "proxiesStyle.layout",
         [](Config &c) { c.proxiesStyle.layout = ProxiesLayout::standard; }},
        {"/windowProps/top", R"("10")", "windowProps.top",
         [](Config &c) { c.windowProps.top.reset(); }},
        {"/patchClashConfig/mode", R"("Rule")", "patchClashConfig.mode",
         [](Config &c) { c.patchClashConfig.mode = Mode::rule; }},
        {"/patchClashConfig", "[]", "patchClashConfig",
         [](Config &c) { c.patchClashConfig = ClashConfig{}; }},
    };
    for (const Case &c : cases) {
        // Adds the pointer and the damaging value to each failure inside the loop, since the
        // expectations alone do not say which case is running.
        SCOPED_TRACE(std::string(c.where) + " = " + c.value);
        Json damaged = storedDocument();
        // The pointer should name a value that exists in the document. A misspelt last key would
        // be added as a new member and the intended value would stay undamaged.
        damaged[Json::json_pointer(c.where)] = parse(c.value);
        QStringList dropped;
        // The local variable hides the helper function of the same name for the rest of the loop
        // body.
        const Config read = Config::compatibleFromJson(damaged, &dropped);
        // Comparing the whole configuration checks both sides at once: the damaged value took its
        // default, and nothing else changed.
        EXPECT_EQ(read, copyWith(stored, c.expected));
        // Exactly one report is expected per fault, so a nested failure must not be reported again
        // by the parts around it.
        ASSERT_EQ(dropped.size(), 1) << dropped.join("; ").toStdString();
        // The ": " makes the match cover the full path. Without it, a report for "profiles[0]"
        // would also satisfy a case that expects "profiles".
        EXPECT_TRUE(dropped[0].startsWith(QString::fromUtf8(c.named) + ": "))
            << dropped[0].toStdString();
    }
}

TEST(Config, DavKeepsItsPasswordOutOfTheJsonAndTheTextForm) {
    const Config c =
        read(R"({"dav":{"uri":"https://dav.example","user":"me","password":"s3cret"}})");
    ASSERT_TRUE(c.dav.has_value());
    // The text has no fileName, so this is the default name.
    EXPECT_EQ(c.dav->fileName, "backup.zip");
    EXPECT_EQ(c.dav->password, "s3cret"); // a legacy password is taken, to be moved
    const Json written = tw::toJson(c)["dav"];
    EXPECT_EQ(written.dump(),
              R"({"uri":"https://dav.example","user":"me","fileName":"backup.zip"})");
    EXPECT_EQ(toString(*c.dav), "DAV(uri: https://dav.example, user: me, fileName: backup.zip)");
    // The password must stay out of every form that leaves the record: the JSON, the text form of
    // the part, the text form of the whole configuration, and the stored bytes. A new member that
    // prints or writes dav has to keep to this.
    EXPECT_FALSE(toString(c).contains("s3cret"));
    EXPECT_FALSE(QString::fromUtf8(storedConfigText(c)).contains("s3cret"));
}

TEST(Config, LegacyAccessControlMovesIntoVpnProps) {
    const Config moved =
        read(R"({"accessControl":{"mode":"acceptSelected"},"isAccessControl":true,"vpnProps":{}})");
    // The old switch stood outside the filter. The move puts isAccessControl into the filter as
    // its enable member and places the filter under vpnProps.
    EXPECT_TRUE(moved.vpnProps.accessControl.enable);
    EXPECT_EQ(moved.vpnProps.accessControl.mode, AccessControlMode::acceptSelected);
    // The vpnProps in the text is empty, so these four are defaults, and the move must not disturb
    // them.
    EXPECT_TRUE(moved.vpnProps.enable);
    EXPECT_TRUE(moved.vpnProps.systemProxy);
    EXPECT_TRUE(moved.vpnProps.ipv6);
    EXPECT_TRUE(moved.vpnProps.allowBypass);

    // Without "isAccessControl" the switch is null, so off.
    const Config noFlag =
        read(R"({"accessControl":{"enable":true,"acceptList":["a"]},"vpnProps":{}})");
    // The filter's own "enable": true does not count. The move overwrites it with the outer
    // switch, which is absent here, while the accept list beside it is carried over.
    EXPECT_FALSE(noFlag.vpnProps.accessControl.enable);
    EXPECT_EQ(noFlag.vpnProps.accessControl.acceptList, QList<QString>{"a"});

    // Without "vpnProps" the legacy filter is dropped.
    const Config dropped =
        read(R"({"accessControl":{"mode":"acceptSelected"},"isAccessControl":true})");
    EXPECT_EQ(dropped.vpnProps, VpnProps{});

    // A legacy value that is not an object is ignored; the legacy keys are not written back.
    const Config ignored =
        read(R"({"accessControl":"on","isAccessControl":true,"vpnProps":{"ipv6":false}})");
    // The values already in vpnProps are kept even when the legacy filter cannot be used.
    EXPECT_FALSE(ignored.vpnProps.ipv6);
    EXPECT_EQ(ignored.vpnProps.accessControl, AccessControl{});
    // Writing the legacy keys back would make the next read repeat the move and overwrite later
    // changes to vpnProps.
    EXPECT_FALSE(tw::toJson(moved).contains("accessControl"));
    EXPECT_FALSE(tw::toJson(moved).contains("isAccessControl"));

    // The plain reader does not move anything.
    EXPECT_EQ(
        Config::fromJson(parse(R"({"accessControl":{"mode":"acceptSelected"},"vpnProps":{}})"))
            .vpnProps.accessControl.mode,
        AccessControlMode::rejectSelected);
}

TEST(Config, LegacyMoveThatCannotFinishLeavesTheJudgementToTheReader) {
    // vpnProps is not an object: the move stops and the reader drops vpnProps.
    const char *notAnObject = R"({"accessControl":{},"isAccessControl":true,"vpnProps":3})";
    EXPECT_EQ(read(notAnObject).vpnProps, VpnProps{});
    // The single report is for vpnProps. The legacy keys that could not be moved are not reported
    // as well.
    EXPECT_EQ(droppedFrom(notAnObject).size(), 1);
    // A switch of the wrong kind reaches the reader through the move, which
    // drops the switch alone.
    const char *badSwitch =
        R"({"accessControl":{"mode":"acceptSelected"},"isAccessControl":"yes","vpnProps":{}})";
    EXPECT_FALSE(read(badSwitch).vpnProps.accessControl.enable);
    // The rest of the legacy filter still arrives, so a bad switch costs the user the switch and
    // not the mode or the lists.
    EXPECT_EQ(read(badSwitch).vpnProps.accessControl.mode, AccessControlMode::acceptSelected);
    ASSERT_EQ(droppedFrom(badSwitch).size(), 1);
    EXPECT_TRUE(droppedFrom(badSwitch)[0].startsWith("vpnProps.accessControl.enable: "));
}

TEST(Config, CurrentProfileIsTheFirstWithThatId) {
    Config c;
    // This profile and the next share the id "data", because normal gives a fixed id. Only the
    // third is renamed.
    Profile a = Profile::normal(QString("first"));
    Profile b = Profile::normal(QString("second"));
    Profile other = Profile::normal(QString("other"));
    other.id = "other";
    // The profile with another id comes first, so returning simply the first entry would fail, and
    // so would returning the last match.
    c.profiles = {other, a, b};
    EXPECT_FALSE(c.currentProfile().has_value());
    c.currentProfileId = "data";
    ASSERT_TRUE(c.currentProfile().has_value());
    EXPECT_EQ(c.currentProfile()->label, QString("first"));
    c.currentProfileId = "missing";
    // An id that matches no profile gives no profile. There is no fallback to the first one, so
    // callers must handle the empty result even when profiles exist.
    EXPECT_FALSE(c.currentProfile().has_value());
}

TEST(Config, RichConfigRoundTrips) {
    Config c;
    c.appSetting.locale = "ja";
    c.appSetting.dashboardWidgets = {DashboardWidget::campusNetwork};
    Profile p = Profile::normal(QString("Sub"), "https://example.com/sub");
    // Microseconds that do not end in 000 make sure the round trip keeps the full precision and
    // not just milliseconds.
    p.lastUpdateDate = DateTime::fromLocal(2025, 3, 1, 9, 5, 7, 250123);
    p.subscriptionInfo = SubscriptionInfo{1, 2, 3, 4};
    p.selectedMap.insert("GLOBAL", "node");
    p.unfoldSet.insert("GLOBAL");
    c.profiles = {p};
    c.currentProfileId = "data";
    c.hotKeyActions = {HotKeyAction{HotAction::tun, 458756, {KeyboardModifier::meta}}};
    // The third value, the password, is left empty on purpose. The writer omits it, so any other
    // text could not come back from the stored form.
    c.dav = DAV{"https://dav", "me", "", "b.zip"};
    c.networkProps.routeMode = RouteMode::config;
    c.vpnProps.accessControl.rejectList = {"x.exe"};
    // Set to the plain theme, which is not the configuration's default, to show that a stored
    // theme without a colour is not replaced by that default on reading.
    c.themeProps = ThemeProps{};
    c.proxiesStyle.iconMap.insert("g", "https://icon");
    // A fractional position shows that window values are not cut to integers as the key codes are.
    c.windowProps.top = 12.5;
    c.patchClashConfig.mode = Mode::global;
    const auto back = readStoredConfig(storedConfigText(c));
    ASSERT_TRUE(back.config.has_value()) << back.error.toStdString();
    EXPECT_EQ(*back.config, c);
    EXPECT_FALSE(back.davPasswordInText);
}

TEST(Config, StoredTextReaderReportsWhyItFailedOrWhatItLeftOut) {
    struct Case {
        QByteArray text;
        bool read;
        const char *reason; // in the error, or in the one line of what was left out
    };
    // There are two kinds of outcome. Text that is not JSON, or whose root is not an object, gives
    // no configuration, an error and an empty list of left-out values. A fault inside the object
    // still gives a configuration, plus one line that names the bad text or the missing member.
    const Case cases[] = {
        {"not json", false, "not JSON"},
        {"[1,2]", false, "not a JSON object"},
        {R"({"networkProps":{"routeMode":"tunnel"}})", true, "tunnel"},
        {R"({"dav":{"user":"u"}})", true, "uri"},
    };
    for (const auto &c : cases) {
        const auto r = readStoredConfig(c.text);
        EXPECT_EQ(r.config.has_value(), c.read) << c.text.toStdString();
        // QList::value returns an empty string when the list is empty, so a missing report fails
        // the next check and does not cause an out-of-range access.
        const QString reason = c.read ? r.dropped.value(0) : r.error;
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
        EXPECT_EQ(r.dropped.size(), c.read ? 1 : 0) << c.text.toStdString();
    }
    const auto ok =
        readStoredConfig(QByteArray(R"({"dav":{"uri":"u","user":"v","password":"p"}})"));
    ASSERT_TRUE(ok.config.has_value());
    EXPECT_TRUE(ok.error.isEmpty());
    // The flag tells the caller that the text itself still contained a password. The round trip
    // above gives false, since the writer leaves the key out.
    EXPECT_TRUE(ok.davPasswordInText);
}

TEST(Config, CopyWithChangesOnePart) {
    const Config c;
    const Config changed = copyWith(c, [](Config &r) { r.patchClashConfig.tun.enable = true; });
    EXPECT_TRUE(changed.patchClashConfig.tun.enable);
    // The source must stay unchanged, nested parts included, so that records can be compared
    // before and after an edit.
    EXPECT_FALSE(c.patchClashConfig.tun.enable);
    EXPECT_NE(changed, c);
    EXPECT_EQ(copyWith(c, [](Config &) {}), c);
    // Equal configurations must hash alike. No check is made that different ones hash differently,
    // because a collision is allowed.
    EXPECT_EQ(qHash(copyWith(c, [](Config &) {})), qHash(c));
}
