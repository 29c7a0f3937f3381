// Labels whose key is formed at run time from a mode, page, action, route mode
// or stored locale text.
#include "l10n_test_support.h"

#include "enum/enums.h"
#include "l10n/app_localizations.h"
#include "l10n/run_time_keys.h"

using namespace tw;

TEST_F(L10nTest, RunTimeKeysAreFormedFromTheValueNames) {
    EXPECT_EQ(modeKey(Mode::rule), "rule");
    EXPECT_EQ(modeKey(Mode::global), "global");
    EXPECT_EQ(pageLabelKey(PageLabel::dashboard), "dashboard");
    EXPECT_EQ(pageLabelKey(PageLabel::connections), "connections");
    EXPECT_EQ(hotActionKey(HotAction::start), "action_start");
    EXPECT_EQ(hotActionKey(HotAction::tun), "action_tun");
    EXPECT_EQ(routeModeKey(RouteMode::bypassPrivate), "routeMode_bypassPrivate");
    EXPECT_EQ(routeModeKey(RouteMode::config), "routeMode_config");
}

TEST_F(L10nTest, RunTimeLabelsInEnglish) {
    // English from its table, and also in a locale without a table: a run-time
    // key never shows bare when English knows it.
    for (const LocaleId &locale : {LocaleId{"en", {}, "US"}, LocaleId{"zh", {}, "HK"}}) {
        SCOPED_TRACE(locale.textForm().toStdString());
        AppLocalizations::load(locale);

        EXPECT_EQ(modeLabel(Mode::rule), "Rule");
        EXPECT_EQ(modeLabel(Mode::global), "Global");

        const std::pair<PageLabel, QString> pages[] = {
            {PageLabel::dashboard, "Home"},      {PageLabel::profiles, "Profiles"},
            {PageLabel::requests, "Requests"},   {PageLabel::connections, "Connections"},
            {PageLabel::resources, "Resources"}, {PageLabel::logs, "Logs"},
            {PageLabel::plans, "Plans"},         {PageLabel::profile, "My"},
            {PageLabel::tools, "Tools"},
        };
        for (const auto &[label, title] : pages)
            EXPECT_EQ(pageTitle(label), title) << enumName(label).toStdString();
        EXPECT_EQ(appLocalizations().text("requestsDesc"), "View recently request records");
        EXPECT_EQ(appLocalizations().text("connectionsDesc"), "View current connections data");
        EXPECT_EQ(appLocalizations().text("resourcesDesc"), "External resource related info");
        EXPECT_EQ(appLocalizations().text("logsDesc"), "Log capture records");

        const std::pair<HotAction, QString> actions[] = {
            {HotAction::start, "Start/Stop"}, {HotAction::view, "Show/Hide"},
            {HotAction::mode, "Switch mode"}, {HotAction::proxy, "System proxy"},
            {HotAction::tun, "TUN"},
        };
        for (const auto &[action, label] : actions)
            EXPECT_EQ(hotActionLabel(action), label) << enumName(action).toStdString();

        EXPECT_EQ(routeModeLabel(RouteMode::bypassPrivate), "Bypass private route address");
        EXPECT_EQ(routeModeLabel(RouteMode::config), "Use config");

        EXPECT_EQ(localeLabel(QString("zh_CN")), QString::fromUtf8("中文简体"));
        EXPECT_EQ(localeLabel(QString("fa")), QString::fromUtf8("فارسی"));
        EXPECT_EQ(localeLabel(std::nullopt), "Default");
    }
}

// The mode hot key can set direct, and the dashboard then names it: every
// language has a text for it.
TEST_F(L10nTest, TheDirectModeHasATextInEveryLanguage) {
    const QList<std::pair<const char *, QString>> cases = {
        {"en", "Direct"},
        {"fa", QString::fromUtf8("مستقیم")},
        {"ja", QString::fromUtf8("ダイレクト")},
        {"ko", QString::fromUtf8("직접")},
        {"ru", QString::fromUtf8("Напрямую")},
        {"vi", QString::fromUtf8("Trực tiếp")},
        {"zh_CN", QString::fromUtf8("直连")},
        {"zh_TW", QString::fromUtf8("直連")},
    };
    for (const auto &[locale, text] : cases) {
        AppLocalizations::load(*LocaleId::fromString(QString::fromLatin1(locale)));
        EXPECT_EQ(modeLabel(Mode::direct), text) << locale;
    }
    AppLocalizations::load(LocaleId{"en", {}, std::nullopt});
}

TEST_F(L10nTest, KeysNoTableHoldsShowAsTheyAre) {
    AppLocalizations::load(LocaleId{"en", {}, std::nullopt});
    // A stored locale text of a language the app does not offer.
    EXPECT_EQ(localeLabel(QString("de_DE")), "de_DE");
}
