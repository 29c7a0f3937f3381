// The account pages as a person sees them, in light, dark and Persian: the
// sign-in page wide (with its error box and menus) and narrow, the colour
// picker, registration counting down, the reset page and the change page
// with three messages. Each is drawn and checked; with
// TIDEWELL_ACCOUNT_SCREENSHOTS=<folder> it is saved there as PNG. Under Xvfb:
//   tests/support/with-xvfb.sh env QT_QPA_PLATFORM=xcb
//     TIDEWELL_ACCOUNT_SCREENSHOTS=build/screenshots build/bin/tw_account_screens_test
#include "account_fixture.h"
#include "screen_look.h"

#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "pages/account/change_password_page.h"
#include "pages/account/login_controller.h"
#include "pages/account/login_page.h"
#include "pages/account/register_controller.h"
#include "pages/account/register_page.h"
#include "pages/account/reset_password_page.h"
#include "pages/account/shared/account_field.h"
#include "pages/account/shared/password_field.h"
#include "pages/account/sign_in_picture.h"
#include "process_wide_environment.h"
#include "run_task.h"

#include "common/color_scheme.h"
#include "providers/app_store.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>

namespace tw::test {
namespace {

const auto *const kProcessWide = ::testing::AddGlobalTestEnvironment(
    new ProcessWideEnvironment<l10n::MessageLookup, ToolkitTranslations, Theme>);

using namespace std::chrono_literals;

struct Variant {
    const char *name;
    Brightness brightness;
    const char *locale;
};

class AccountScreens : public AccountTest, public ::testing::WithParamInterface<Variant> {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        api->updateBaseUrl(standin().api());
        store = std::make_unique<AppStore>(Config{}, AppState{});
        const Variant v = GetParam();
        applyScreenLook(v.brightness, v.locale);
    }
    void TearDown() override {
        resetScreenLook();
        AccountTest::TearDown();
    }
    AccountPageContext context() {
        AccountPageContext c;
        c.services = services();
        c.store = store.get();
        return c;
    }
    // The page as the only route of a navigator of the given size.
    template <class Page> Page *open(QSize size) {
        navigator = std::make_unique<Navigator>();
        navigator->resize(size);
        auto *page = new Page(context());
        navigator->setInitialPage(page);
        navigator->show();
        pump();
        return page;
    }
    static void pump() {
        for (int i = 0; i < 6; ++i)
            QApplication::processEvents();
    }
    void shoot(const QString &what) {
        pump();
        saveScreenshot(
            *navigator, screenshotFolder("TIDEWELL_ACCOUNT_SCREENSHOTS"),
            QStringLiteral("account-%1-%2.png").arg(what, QString::fromLatin1(GetParam().name)));
    }

    std::unique_ptr<AppStore> store;
    std::unique_ptr<Navigator> navigator;
};

TEST_P(AccountScreens, SignIn) {
    breakConfigSources();
    auto *wide = open<LoginPage>({1280, 800});
    ASSERT_TRUE(settle([&] {
        return wide->controller()->state().configFailed &&
               !wide->controller()->state().configLoading;
    }));
    QTest::keyClicks(wide->emailField()->edit(), QStringLiteral("customer@example.com"));
    EXPECT_TRUE(wide->isWide());
    ASSERT_TRUE(settle([wide] { return wide->picture()->isHeld(); }));
    shoot(QStringLiteral("signin-wide"));
    wide->openLanguageMenu();
    shoot(QStringLiteral("signin-language-menu"));
    navigator->pop();
    pump();
    wide->openThemeMenu();
    shoot(QStringLiteral("signin-theme-menu"));
    navigator->pop();
    pump();
    wide->openColorPicker();
    shoot(QStringLiteral("color-picker"));

    fixConfigSources();
    auto *narrow = open<LoginPage>({400, 760});
    ASSERT_TRUE(settle([&] { return narrow->controller()->state().configReady; }));
    EXPECT_FALSE(narrow->isWide());
    shoot(QStringLiteral("signin-narrow"));
}

TEST_P(AccountScreens, RegisterResetAndChange) {
    auto *registering = open<RegisterPage>({400, 760});
    ASSERT_TRUE(settle([&] { return !registering->showsLoading(); }));
    QTest::keyClicks(registering->emailField()->edit(), QStringLiteral("newcomer"));
    registering->controller()->updateEmail(QStringLiteral("newcomer"));
    QCoro::Task<void> sending = registering->controller()->sendEmailVerificationCode();
    runTask(std::move(sending));
    clock.advance(1s);
    clock.advance(1s);
    shoot(QStringLiteral("register-countdown"));

    open<ResetPasswordPage>({1280, 800});
    shoot(QStringLiteral("reset"));

    auto *change = open<ChangePasswordPage>({400, 760});
    QTest::keyClicks(change->newField()->edit(), QStringLiteral("12345"));
    change->submit();
    shoot(QStringLiteral("change-messages"));
}

INSTANTIATE_TEST_SUITE_P(Variants, AccountScreens,
                         ::testing::Values(Variant{"light", Brightness::light, "en"},
                                           Variant{"dark", Brightness::dark, "en"},
                                           Variant{"fa", Brightness::light, "fa"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tw::test
