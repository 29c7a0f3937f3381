// The account pages as a person sees them, in light, dark and Persian: the
// sign-in page wide (with its error box and menus) and narrow, the colour
// picker, registration counting down, the reset page and the change page
// with three messages. Each is drawn and checked; with
// TIDEWELL_ACCOUNT_SCREENSHOTS=<folder> it is saved there as PNG. Under Xvfb:
//   tests/support/with-xvfb.sh env QT_QPA_PLATFORM=xcb
//     TIDEWELL_ACCOUNT_SCREENSHOTS=build/screenshots build/bin/tw_account_screens_test
#include "account_fixture.h"
#include "screen_look_fixture.h"

#include "l10n/app_localizations.h"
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
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"
#include "widgets/theme_binder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace tw::test {
namespace {

const auto *const kAccountScreensTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new ProcessWideEnvironment<l10n::MessageLookup, ToolkitTranslations, Theme>);

using namespace std::chrono_literals;

using Variant = test::ScreenLook;

class AccountScreens : public test::ScreenLookFixture<AccountTest, Variant> {
protected:
    void SetUp() override {
        ScreenLookFixture::SetUp();
        api->updateBaseUrl(standin().api());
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

// The customer switches between light and dark from the page's own theme
// menu, the page showing: the store takes the choice and the theme follows
// it as the app has it (the binder, then the language again), after which
// every text and field of the form is in the new scheme's colours.
TEST_P(AccountScreens, SignInFollowsALiveSwitchFromItsThemeMenu) {
    ThemeBinder binder(theme(), nullptr);
    const QString locale = QString::fromLatin1(GetParam().locale);
    appStore->themeSetting().subscribe(appStore.get(), [&binder, locale](const ThemeProps &props) {
        binder.setThemeProps(props);
        const LocaleId applied = applyToolkitLocale(LocaleId::fromString(locale));
        theme().setTextTheme(TextTheme::standard(applied.textForm()));
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
    });
    const bool toDark = GetParam().brightness == Brightness::light;
    // As the app starts: the page goes into a navigator that sits in a window
    // not shown yet (not at its size yet), and the window then shows.
    auto host = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(host.get());
    column->setContentsMargins(0, 0, 0, 0);
    auto *nav = new Navigator;
    column->addWidget(nav);
    auto *page = new LoginPage(context());
    nav->setInitialPage(page);
    host->resize(900, 600);
    host->show();
    pump();
    ASSERT_TRUE(page->isWide());
    page->openThemeMenu();
    pump();
    auto *menu = nav->findChild<QWidget *>(QStringLiteral("loginMenu"));
    ASSERT_NE(menu, nullptr);
    const auto rows = menu->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), 5); // auto, light, dark, pure black, colour
    rows[toDark ? 2 : 1]->click();
    pump();
    saveScreenshot(*host, screenshotFolder("TIDEWELL_ACCOUNT_SCREENSHOTS"),
                   QStringLiteral("account-signin-live-switch-%1.png")
                       .arg(QString::fromLatin1(GetParam().name)));

    const ColorScheme &now = theme().colorScheme();
    ASSERT_EQ(now.brightness, toDark ? Brightness::dark : Brightness::light);
    const auto labelWithText = [page](const QString &text) -> QWidget * {
        for (QLabel *label : page->findChildren<QLabel *>())
            if (label->text() == text && label->isVisible())
                return label;
        return nullptr;
    };
    const AppLocalizations &l = appLocalizations();
    for (const QString &text : {l.welcomeBackPleaseLoginYourAccount(), l.email(), l.password()}) {
        SCOPED_TRACE(text.toStdString());
        QWidget *label = labelWithText(text);
        ASSERT_NE(label, nullptr);
        EXPECT_GT(pixelsNear(label->grab().toImage(), now.onSurface, 40), 5);
    }
    for (AccountField *field :
         {page->emailField(), static_cast<AccountField *>(page->passwordField())}) {
        auto *box = field->findChild<QWidget *>(QStringLiteral("accountFieldBox"));
        ASSERT_NE(box, nullptr);
        const QImage image = box->grab().toImage();
        EXPECT_GT(pixelsNear(image, now.surfaceContainerHighest, 2),
                  image.width() * image.height() / 2);
    }
    const QImage eye = page->passwordField()->eye()->grab().toImage();
    EXPECT_GT(pixelsNear(eye, now.onSurfaceVariant, 40), 5);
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
