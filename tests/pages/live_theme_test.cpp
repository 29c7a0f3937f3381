// A theme switch reaches every screen: a page built in one scheme and then
// switched must look like the same page built in the new scheme, for light
// to dark and dark to pure black. Colours a page reads once while it is
// built (a style sheet, an icon, a label's palette) stay in the old theme
// and show up here as differing pixels.

#include "../controller/controller_fixture.h"
#include "../controller/harness_screens.h"
#include "../panel/panel_standin_fixture.h"
#include "run_task.h"
#include "screen_look.h"

#include "pages/account/change_password_page.h"
#include "pages/account/register_page.h"
#include "pages/account/reset_password_page.h"
#include "pages/support/invite_code_page.h"
#include "pages/support/notice_page.h"
#include "pages/support/ticket_list_page.h"
#include "panel/api_service.h"
#include "tabs/account/profile_tab.h"
#include "tabs/orders/orders_tab.h"
#include "tabs/plans/plans_tab.h"
#include "tabs/profiles/profiles_tab.h"
#include "tabs/settings/about_tab.h"
#include "tabs/settings/application_setting_tab.h"
#include "tabs/settings/config_tab.h"
#include "tabs/settings/hot_key_tab.h"
#include "tabs/settings/theme_tab.h"
#include "tabs/tools/tools_tab.h"
#include "ui_support/color_ext.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <functional>

namespace tw {
namespace {

void settle() {
    for (int i = 0; i < 6; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

ColorScheme schemeOf(Brightness brightness, bool pureBlack = false) {
    const ColorScheme scheme =
        ColorScheme::fromSeed(QColor::fromRgba(ColorSchemes::kDefaultSeed), brightness);
    return toPureBlack(scheme, pureBlack);
}

QImage shoot(const std::function<QWidget *()> &make, const ColorScheme &built,
             const std::optional<ColorScheme> &switchedTo) {
    theme().setColorScheme(built);
    QWidget window;
    window.resize(480, 760);
    auto *navigator = new Navigator(&window);
    navigator->setGeometry(window.rect());
    navigator->setInitialPage(make());
    window.show();
    settle();
    if (switchedTo) {
        theme().setColorScheme(*switchedTo);
        settle();
    }
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

struct Screen {
    const char *name;
    std::function<QWidget *(const ScreenContext &)> make;
};

TEST(LiveTheme, EveryScreenFollowsASwitchAsIfBuiltInTheNewScheme) {
    test::applyScreenLook(Brightness::light, "en");
    test::ControllerHarness h;
    ScreenContext context = test::screensOf(h);
    // The registration page reads the panel's sign-up rules when it opens:
    // fetched once here, every page built below has them at once.
    ApiService api;
    api.updateBaseUrl(test::PanelStandin::instance().api());
    test::runTask(api.fetchEmailWhitelistConfig());
    context.api = &api;
    const std::vector<Screen> screens = {
        {"about", [](const ScreenContext &c) { return new AboutTab(c); }},
        {"registration", [](const ScreenContext &c) { return new RegisterPage(c); }},
        {"password reset", [](const ScreenContext &c) { return new ResetPasswordPage(c); }},
        {"change password", [](const ScreenContext &c) { return new ChangePasswordPage(c); }},
        {"application settings",
         [](const ScreenContext &c) { return new ApplicationSettingTab(c); }},
        {"engine settings", [](const ScreenContext &c) { return new ConfigTab(c); }},
        {"hot keys", [](const ScreenContext &c) { return new HotKeyTab(c); }},
        {"profiles", [](const ScreenContext &c) { return new ProfilesTab(c); }},
        {"theme", [](const ScreenContext &c) { return new ThemeTab(c); }},
        {"tools", [](const ScreenContext &c) { return new ToolsTab(c); }},
    };
    const struct {
        const char *name;
        ColorScheme from, to;
    } switches[] = {
        {"light to dark", schemeOf(Brightness::light), schemeOf(Brightness::dark)},
        {"dark to pure black", schemeOf(Brightness::dark), schemeOf(Brightness::dark, true)},
    };
    for (const Screen &screen : screens) {
        const auto make = [&] { return screen.make(context); };
        for (const auto &change : switches) {
            const QImage switched = shoot(make, change.from, change.to);
            const QImage fresh = shoot(make, change.to, std::nullopt);
            EXPECT_LT(test::differingShare(switched, fresh), 0.002)
                << screen.name << ", " << change.name;
        }
    }
    test::resetScreenLook();
}

} // namespace
} // namespace tw
