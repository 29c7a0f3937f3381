#pragma once

// The stored app configuration: everything the customer sets, kept as one JSON
// text under the preference key "config".
//
// Reading the stored text:
//   StoredConfigRead r = readStoredConfig(text);   // never throws
//   if (!r.config) { keep r.error and the text aside; start from Config{} }
//   auto loading = loadDavPassword(*r.config, r.davPasswordInText, store);
//   Config c = co_await loading;
// readStoredConfig never touches the credential store, so reading never waits
// on the keychain; the backup-server password is fetched (or a legacy one moved
// into the store) by the asynchronous step in system/dav_password.h.
//
// Config{} is the default configuration; it equals what the reader makes of {}.
// tw::toJson(config) writes every key in declared order and never the DAV
// password.

#include "enum/enums.h"
#include "models/clash_config.h"
#include "models/profile.h"
#include "models/record.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tw {

// Light or dark appearance, or the operating system's choice.
enum class ThemeMode { system, light, dark };
template <> struct EnumTraits<ThemeMode> {
    static constexpr std::string_view typeName = "ThemeMode";
    static constexpr EnumEntry<ThemeMode> entries[] = {
        {ThemeMode::system, "system"}, {ThemeMode::light, "light"}, {ThemeMode::dark, "dark"}};
};

// The dashboard cards when none (or an unreadable list) is stored.
QList<DashboardWidget> defaultDashboardWidgets();

// Decodes each element by name; any bad element (unknown name, null, not a
// text) gives the default list. Null gives the default list; an empty array
// stays empty. Never throws.
QList<DashboardWidget> dashboardWidgetsSafeFormJson(const Json &list);

// "dashboardWidgets": must be an array when present, then read tolerantly.
struct DashboardWidgetsCodec : JsonCodec<QList<DashboardWidget>> {
    static QList<DashboardWidget> read(const Json &j);
};

struct AppSettingProps {
    std::optional<QString> locale;
    QList<DashboardWidget> dashboardWidgets = defaultDashboardWidgets();
    bool onlyStatisticsProxy = false;
    bool autoLaunch = false;
    bool silentLaunch = false;
    bool autoRun = false;
    bool openLogs = false;
    bool closeConnections = true;
    QString testUrl = defaultTestUrl();
    bool isAnimateToPage = true;
    bool autoCheckUpdate = true;
    bool showLabel = true;
    bool disclaimerAccepted = true;
    bool minimizeOnExit = true;
    bool hidden = false;

    static QString defaultTestUrl();

    TW_RECORD(AppSettingProps)
    static auto fields() {
        return std::tuple{
            field("locale", &AppSettingProps::locale),
            field<DashboardWidgetsCodec>("dashboardWidgets", &AppSettingProps::dashboardWidgets),
            field("onlyStatisticsProxy", &AppSettingProps::onlyStatisticsProxy),
            field("autoLaunch", &AppSettingProps::autoLaunch),
            field("silentLaunch", &AppSettingProps::silentLaunch),
            field("autoRun", &AppSettingProps::autoRun),
            field("openLogs", &AppSettingProps::openLogs),
            field("closeConnections", &AppSettingProps::closeConnections),
            field("testUrl", &AppSettingProps::testUrl),
            field("isAnimateToPage", &AppSettingProps::isAnimateToPage),
            field("autoCheckUpdate", &AppSettingProps::autoCheckUpdate),
            field("showLabel", &AppSettingProps::showLabel),
            field("disclaimerAccepted", &AppSettingProps::disclaimerAccepted),
            field("minimizeOnExit", &AppSettingProps::minimizeOnExit),
            field("hidden", &AppSettingProps::hidden),
        };
    }

    // Null gives the defaults; otherwise the plain reader (errors pass through).
    static AppSettingProps safeFromJson(const Json &j);
};

// The per-application filter of the VPN.
struct AccessControl {
    bool enable = false;
    AccessControlMode mode = AccessControlMode::rejectSelected;
    QList<QString> acceptList;
    QList<QString> rejectList;
    AccessSortType sort = AccessSortType::none;
    bool isFilterSystemApp = true;

    TW_RECORD(AccessControl)
    static auto fields() {
        return std::tuple{
            field("enable", &AccessControl::enable),
            field("mode", &AccessControl::mode),
            field("acceptList", &AccessControl::acceptList),
            field("rejectList", &AccessControl::rejectList),
            field("sort", &AccessControl::sort),
            field("isFilterSystemApp", &AccessControl::isFilterSystemApp),
        };
    }
};

struct WindowProps {
    double width = 900.0;
    double height = 600.0;
    std::optional<double> top;
    std::optional<double> left;

    TW_RECORD(WindowProps)
    static auto fields() {
        return std::tuple{
            field("width", &WindowProps::width),
            field("height", &WindowProps::height),
            field("top", &WindowProps::top),
            field("left", &WindowProps::left),
        };
    }
    static WindowProps fromJson(const Json &j); // null gives the defaults
};

struct VpnProps {
    bool enable = true;
    bool systemProxy = true;
    bool ipv6 = true;
    bool allowBypass = true;
    AccessControl accessControl;

    TW_RECORD(VpnProps)
    static auto fields() {
        return std::tuple{
            field("enable", &VpnProps::enable),
            field("systemProxy", &VpnProps::systemProxy),
            field("ipv6", &VpnProps::ipv6),
            field("allowBypass", &VpnProps::allowBypass),
            field("accessControl", &VpnProps::accessControl),
        };
    }
    static VpnProps fromJson(const Json &j); // null gives the defaults
};

struct NetworkProps {
    bool systemProxy = true;
    QList<QString> bypassDomain = defaultBypassDomain();
    RouteMode routeMode = RouteMode::bypassPrivate;

    // The 17 hosts that go around the system proxy by default.
    static QList<QString> defaultBypassDomain();

    TW_RECORD(NetworkProps)
    static auto fields() {
        return std::tuple{
            field("systemProxy", &NetworkProps::systemProxy),
            field("bypassDomain", &NetworkProps::bypassDomain),
            field("routeMode", &NetworkProps::routeMode),
        };
    }
    static NetworkProps fromJson(const Json &j); // null gives the defaults
};

struct ProxiesStyle {
    ProxiesType type = ProxiesType::tab;
    ProxiesSortType sortType = ProxiesSortType::none;
    ProxiesLayout layout = ProxiesLayout::standard;
    ProxiesIconStyle iconStyle = ProxiesIconStyle::standard;
    ProxyCardType cardType = ProxyCardType::expand;
    OrderedMap<QString, QString> iconMap;

    TW_RECORD(ProxiesStyle)
    static auto fields() {
        return std::tuple{
            field("type", &ProxiesStyle::type),
            field("sortType", &ProxiesStyle::sortType),
            field("layout", &ProxiesStyle::layout),
            field("iconStyle", &ProxiesStyle::iconStyle),
            field("cardType", &ProxiesStyle::cardType),
            field("iconMap", &ProxiesStyle::iconMap),
        };
    }
    static ProxiesStyle fromJson(const Json &j); // null gives the defaults
};

// A stored object without "themeMode" means "system"; defaultThemeProps()
// (used when no theme is stored or it cannot be read) is light with a colour.
struct ThemeProps {
    std::optional<std::int64_t> primaryColor; // 32-bit ARGB
    ThemeMode themeMode = ThemeMode::system;
    bool pureBlack = false;

    TW_RECORD(ThemeProps)
    static auto fields() {
        return std::tuple{
            field("primaryColor", &ThemeProps::primaryColor),
            field("themeMode", &ThemeProps::themeMode),
            field("pureBlack", &ThemeProps::pureBlack),
        };
    }

    // Null gives defaultThemeProps(); a value that is not an object throws;
    // any error inside the object gives defaultThemeProps().
    static ThemeProps safeFromJson(const Json &j);
};

// primaryColor 0xFF8B4513, light, no pure black. Made once, at first use.
const ThemeProps &defaultThemeProps();

struct ThemePropsCodec : JsonCodec<ThemeProps> {
    static ThemeProps read(const Json &j) { return ThemeProps::safeFromJson(j); }
};

// Settings of a WebDAV backup server. The password is never written to JSON
// and left out of the text form; it lives in the credential store.
struct DAV {
    QString uri;
    QString user;
    QString password;
    QString fileName = QStringLiteral("backup.zip");

    TW_RECORD(DAV)
    static auto fields() {
        return std::tuple{
            field("uri", &DAV::uri, Required),
            field("user", &DAV::user, Required),
            field("password", &DAV::password, NoJson | NoText),
            field("fileName", &DAV::fileName),
        };
    }

    // Reads a "password" text that earlier versions stored beside the others,
    // so that it can be moved into the credential store.
    static DAV readJson(const Json &j);
    static DAV fromJson(const Json &j) { return readJson(j); }
};

// One global hot key; no key and no modifiers means the action has none.
struct HotKeyAction {
    HotAction action = HotAction::start;
    std::optional<std::int64_t> key; // USB HID usage: page << 16 | usage
    OrderedSet<KeyboardModifier> modifiers;

    TW_RECORD(HotKeyAction)
    static auto fields() {
        return std::tuple{
            field("action", &HotKeyAction::action, Required),
            field("key", &HotKeyAction::key),
            field("modifiers", &HotKeyAction::modifiers),
        };
    }
    static HotKeyAction fromJson(const Json &j) { return tw::fromJson<HotKeyAction>(j); }
};

struct Config {
    AppSettingProps appSetting;
    QList<Profile> profiles;
    QList<HotKeyAction> hotKeyActions;
    std::optional<QString> currentProfileId;
    bool overrideDns = false;
    std::optional<DAV> dav;
    NetworkProps networkProps;
    VpnProps vpnProps;
    ThemeProps themeProps = defaultThemeProps();
    ProxiesStyle proxiesStyle;
    WindowProps windowProps;
    ClashConfig patchClashConfig;

    TW_RECORD(Config)
    static auto fields() {
        return std::tuple{
            field("appSetting", &Config::appSetting),
            field("profiles", &Config::profiles),
            field("hotKeyActions", &Config::hotKeyActions),
            field("currentProfileId", &Config::currentProfileId),
            field("overrideDns", &Config::overrideDns),
            field("dav", &Config::dav),
            field("networkProps", &Config::networkProps),
            field("vpnProps", &Config::vpnProps),
            field<ThemePropsCodec>("themeProps", &Config::themeProps),
            field("proxiesStyle", &Config::proxiesStyle),
            field("windowProps", &Config::windowProps),
            field("patchClashConfig", &Config::patchClashConfig),
        };
    }

    // The plain reader; throws JsonReadError and never gives a partial Config.
    static Config fromJson(const Json &j);
    // The reader of stored texts: moves the legacy top-level "accessControl"
    // (and "isAccessControl") into "vpnProps" first, then reads field by
    // field (models/record_salvage.h): a value that does not read takes its
    // default alone and is named in `dropped`, the rest is kept. Throws
    // JsonReadError only when j is not an object.
    static Config compatibleFromJson(Json j, QStringList *dropped = nullptr);
    Json toJson() const;

    // The first profile whose id is currentProfileId.
    std::optional<Profile> currentProfile() const;
};

// The outcome of reading the stored "config" text.
struct StoredConfigRead {
    std::optional<Config> config;   // none: the text could not be read
    QString error;                  // why not (for the log and the kept copy)
    QStringList dropped;            // values that did not read and took their defaults
    bool davPasswordInText = false; // the text still carried the backup password
};

// Decodes and reads a stored text with Config::compatibleFromJson. Only a
// text that is not a JSON object gives no config. Never throws.
StoredConfigRead readStoredConfig(const QByteArray &utf8Text);
StoredConfigRead readStoredConfig(const QString &text);

// The compact JSON text stored under "config".
QByteArray storedConfigText(const Config &config);

} // namespace tw
