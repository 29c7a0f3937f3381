/*
 * Turns the stored settings text into a Config and back. A text is parsed, has its old
 * access-control keys moved, and is then salvaged field by field, with the dropped values
 * collected for the log. The section readers differ in tolerance: most turn only null into
 * defaults, the theme also recovers from errors inside its object, and the dashboard list falls
 * back as a whole.
 */
#include "models/config.h"

#include "models/record_salvage.h"

#include <QLoggingCategory>

namespace tw {

Q_LOGGING_CATEGORY(lcConfig, "tw.models.config")

namespace {

// Only null gives a default-constructed record; errors from any other value reach the caller.
template <class R> R readOrDefaults(const Json &j) {
    return j.is_null() ? R{} : recordFromJson<R>(j);
}

// Earlier versions kept the VPN's application filter at the top level, with its
// switch in "isAccessControl"; it now lives in vpnProps.accessControl. The move
// is best effort: whatever it could not do is left for the reader to judge.
void moveLegacyAccessControl(Json &root) {
    try {
        if (!root.is_object())
            return;
        const auto legacy = root.find("accessControl");
        if (legacy == root.end() || !legacy->is_object())
            return;
        // The old switch overwrites an "enable" already in the legacy object, and a missing switch
        // is written as null.
        const auto flag = root.find("isAccessControl");
        (*legacy)["enable"] = flag == root.end() ? Json(nullptr) : *flag;
        // With vpnProps absent or null there is no object to move into, so the filter stays where
        // it was.
        const auto vpn = root.find("vpnProps");
        if (vpn != root.end() && !vpn->is_null())
            (*vpn)["accessControl"] = *legacy;
    } catch (const std::exception &e) {
        qCWarning(lcConfig, "Legacy access-control settings not moved: %s", e.what());
    }
}

// Each level is checked for its kind before the lookup, so an unexpected shape gives false. An
// empty password text still counts as present.
bool hasDavPassword(const Json &root) {
    if (!root.is_object())
        return false;
    const auto dav = root.find("dav");
    if (dav == root.end() || !dav->is_object())
        return false;
    const auto password = dav->find("password");
    return password != dav->end() && password->is_string();
}

} // namespace

QList<DashboardWidget> defaultDashboardWidgets() {
    return {DashboardWidget::outboundMode, DashboardWidget::tunButton};
}

QList<DashboardWidget> dashboardWidgetsSafeFormJson(const Json &list) {
    if (!list.is_array())
        return defaultDashboardWidgets();
    QList<DashboardWidget> widgets;
    try {
        for (const auto &e : list) {
            widgets.append(JsonCodec<DashboardWidget>::read(e));
        }
    } catch (const JsonReadError &e) {
        // Cards decoded before the bad element are discarded too, so stored and default cards
        // never mix.
        qCWarning(lcConfig, "Unreadable dashboard cards reset to defaults: %s", e.what());
        return defaultDashboardWidgets();
    }
    return widgets;
}

QList<DashboardWidget> DashboardWidgetsCodec::read(const Json &j) {
    // Checked here because the tolerant reader would silently turn a wrong kind into the default
    // cards.
    if (!j.is_array())
        throwWrongType(JsonKind::list, j);
    return dashboardWidgetsSafeFormJson(j);
}

QString AppSettingProps::defaultTestUrl() {
    return QStringLiteral("https://www.gstatic.com/generate_204");
}

AppSettingProps AppSettingProps::safeFromJson(const Json &j) {
    return readOrDefaults<AppSettingProps>(j);
}

WindowProps WindowProps::fromJson(const Json &j) {
    return readOrDefaults<WindowProps>(j);
}
VpnProps VpnProps::fromJson(const Json &j) {
    return readOrDefaults<VpnProps>(j);
}
NetworkProps NetworkProps::fromJson(const Json &j) {
    return readOrDefaults<NetworkProps>(j);
}
ProxiesStyle ProxiesStyle::fromJson(const Json &j) {
    return readOrDefaults<ProxiesStyle>(j);
}

QList<QString> NetworkProps::defaultBypassDomain() {
    // The pattern 172.2* stands for 172.20 to 172.29, so with its neighbours the list spans 172.16
    // to 172.31.
    return {
        QStringLiteral("*zhihu.com"),     QStringLiteral("*zhimg.com"),
        QStringLiteral("*jd.com"),        QStringLiteral("100ime-iat-api.xfyun.cn"),
        QStringLiteral("*360buyimg.com"), QStringLiteral("localhost"),
        QStringLiteral("*.local"),        QStringLiteral("127.*"),
        QStringLiteral("10.*"),           QStringLiteral("172.16.*"),
        QStringLiteral("172.17.*"),       QStringLiteral("172.18.*"),
        QStringLiteral("172.19.*"),       QStringLiteral("172.2*"),
        QStringLiteral("172.30.*"),       QStringLiteral("172.31.*"),
        QStringLiteral("192.168.*"),
    };
}

const ThemeProps &defaultThemeProps() {
    // A function-local static is ready even if a Config, whose themeProps starts from it, is built
    // during static initialisation elsewhere.
    static const ThemeProps theme = [] {
        ThemeProps t;
        t.primaryColor = 0xFF8B4513LL;
        t.themeMode = ThemeMode::light;
        t.pureBlack = false;
        return t;
    }();
    return theme;
}

ThemeProps ThemeProps::safeFromJson(const Json &j) {
    if (j.is_null())
        return defaultThemeProps();
    // Stays outside the try block; inside it the exception would be swallowed and the default
    // theme returned.
    if (!j.is_object())
        throwWrongType(JsonKind::object, j);
    try {
        return recordFromJson<ThemeProps>(j);
    } catch (const std::exception &e) {
        qCWarning(lcConfig, "Unreadable theme reset to the default theme: %s", e.what());
        return defaultThemeProps();
    }
}

DAV DAV::readJson(const Json &j) {
    DAV dav = recordFromJson<DAV>(j);
    // The field table marks the password NoJson, so it is picked up by hand. Absent or null leaves
    // it empty; any other kind than text throws.
    const auto password = j.find("password");
    if (password != j.end() && !password->is_null()) {
        if (!password->is_string())
            throwWrongType(JsonKind::text, *password, "password");
        dav.password = jsonString(*password);
    }
    return dav;
}

Config Config::fromJson(const Json &j) {
    return recordFromJson<Config>(j);
}

Config Config::compatibleFromJson(Json j, QStringList *dropped) {
    // Edits the by-value copy, leaving the caller's JSON as it was. It must run before the
    // salvage, or vpnProps would be read without the moved filter.
    moveLegacyAccessControl(j);
    QStringList notRead;
    Config config = salvageFromJson<Config>(j, notRead);
    // Assigned only after the salvage succeeds, so the caller's list is untouched when it throws.
    if (dropped)
        *dropped = std::move(notRead);
    return config;
}

Json Config::toJson() const {
    return tw::toJson(*this);
}

std::optional<Profile> Config::currentProfile() const {
    if (!currentProfileId)
        return std::nullopt;
    return getProfile(profiles, *currentProfileId);
}

StoredConfigRead readStoredConfig(const QByteArray &utf8Text) {
    StoredConfigRead result;
    const auto json = parseJson(utf8Text);
    if (!json) {
        result.error = QStringLiteral("The stored configuration is not JSON");
    } else if (!json->is_object()) {
        result.error = QStringLiteral("The stored configuration is not a JSON object");
    } else {
        try {
            result.config = Config::compatibleFromJson(*json, &result.dropped);
            // Looks at the JSON as parsed, since compatibleFromJson worked on its own copy.
            result.davPasswordInText = hasDavPassword(*json);
        } catch (const std::exception &e) {
            result.error = QStringLiteral("The stored configuration cannot be read: ") +
                           QString::fromUtf8(e.what());
        }
    }
    // Each failure above leaves config empty and fills error, so this one test covers them all.
    if (!result.config)
        qCWarning(lcConfig).noquote() << result.error;
    // The const view keeps the range loop from detaching the shared list.
    for (const QString &line : std::as_const(result.dropped))
        qCWarning(lcConfig).noquote()
            << "A stored setting did not read and took its default:" << line;
    return result;
}

StoredConfigRead readStoredConfig(const QString &text) {
    return readStoredConfig(text.toUtf8());
}

QByteArray storedConfigText(const Config &config) {
    // The result lacks the DAV password, so overwriting an older text that still carries one loses
    // it unless it was saved elsewhere first.
    return dumpJsonUtf8(tw::toJson(config));
}

} // namespace tw
