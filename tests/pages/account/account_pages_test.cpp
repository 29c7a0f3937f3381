#include "account_fixture.h"
#include "english_afterwards.h"

#include "l10n/message_lookup.h"
#include "pages/account/change_password_page.h"
#include "pages/account/login_controller.h"
#include "pages/account/login_menus.h"
#include "pages/account/login_page.h"
#include "pages/account/picture_once.h"
#include "pages/account/register_controller.h"
#include "pages/account/register_page.h"
#include "pages/account/reset_password_controller.h"
#include "pages/account/reset_password_page.h"
#include "pages/account/shared/account_field.h"
#include "pages/account/shared/account_page_frame.h"
#include "pages/account/shared/password_field.h"
#include "pages/account/sign_in_picture.h"
#include "pages/account/sign_in_pieces.h"

#include "l10n/app_localizations.h"
#include "l10n/locale_id.h"
#include "process_wide_environment.h"
#include "providers/app_store.h"
#include "run_task.h"
#include "ui_support/app_color_scheme.h"
#include "ui_support/color_ext.h"
#include "ui_support/theme_colors.h"
#include "widgets/base_navigator.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/motion.h"
#include "widgets/navigator.h"
#include "widgets/page_route.h"
#include "widgets/popup.h"
#include "widgets/switch.h"
#include "widgets/theme.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace tw::test {
namespace {

// Registered during static initialisation, before the tests start. GoogleTest owns the environment
// from then on; the constant exists to make the call happen and must not be deleted.
const auto *const kAccountPagesTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProcessWideEnvironment<l10n::MessageLookup, Theme>);

using namespace std::chrono_literals;

class AccountPagesTest : public AccountTest {
protected:
    // A page in a window of its own, shown offscreen.
    template <class Page> Page *show(int width = 1000, int height = 760) {
        // A second show() in one test replaces the window and deletes the earlier one together
        // with its page, so pointers into the first page must not be used after it.
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        auto *page = new Page(context(), window.get());
        // The window has no layout, so the page is sized by hand; tests that need another width
        // resize the page itself.
        page->resize(width, height);
        window->show();
        return page;
    }
    int requestsTo(const char *path) {
        return int(standin().requests(QStringLiteral("/api/v1") + QLatin1String(path)).size());
    }

    // As a member of the derived class it is destroyed before the base's store, clock and
    // preferences, to which the page's context points.
    std::unique_ptr<QWidget> window;
};

TEST_F(AccountPagesTest, TheLayoutSwitchesAbove768AndKeepsWhatWasTyped) {
    // One pixel above the limit: 769 is wide, 768 is not.
    auto *page = show<LoginPage>(769);
    EXPECT_TRUE(page->isWide());
    // Decoded on a worker: the page is up before the picture is.
    EXPECT_TRUE(page->picture()->isDecoding());
    ASSERT_TRUE(waitUntil([page] { return page->picture()->isHeld(); }));
    QTest::keyClicks(page->emailField()->edit(), QStringLiteral("me@x.org"));
    // A visible widget gets its resize event within the call, so the layout and the picture can be
    // checked without running the event loop.
    page->resize(768, 760);
    EXPECT_FALSE(page->isWide());
    EXPECT_FALSE(page->picture()->isHeld()); // decoded only while wide
    EXPECT_EQ(page->emailField()->text(), QStringLiteral("me@x.org"));
    page->resize(769, 760);
    EXPECT_TRUE(page->isWide());
    EXPECT_EQ(page->emailField()->text(), QStringLiteral("me@x.org"));
    // The picture was let go at 768, so the return to the wide layout has to decode it anew.
    ASSERT_TRUE(waitUntil([page] { return page->picture()->isHeld(); }));
    window->hide();
    EXPECT_FALSE(page->picture()->isHeld()); // dropped while hidden
}

TEST(SignInPicture, DecodesOnlyAfterThePaneHasDrawnAFrame) {
    SignInPicture picture(QStringLiteral(":/pages/account/assets/images/bgm.jpg"));
    // Asking for the picture already counts as decoding, although the work itself waits for
    // framePainted().
    picture.want();
    EXPECT_TRUE(picture.isDecoding());
    // Running the events shows that it is the painted frame that starts the work, not merely the
    // next turn of the loop.
    drainEvents();
    EXPECT_FALSE(picture.isHeld()) << "nothing decoded before a frame";
    picture.framePainted();
    ASSERT_TRUE(waitUntil([&] { return picture.isHeld(); }));
    EXPECT_FALSE(picture.isDecoding());

    // Let go before its frame: no decoding starts at the next frame.
    picture.drop();
    // The held picture was just dropped, so this is a new request; the drop that follows withdraws
    // it before its frame.
    picture.want();
    picture.drop();
    picture.framePainted();
    drainEvents();
    EXPECT_FALSE(picture.isHeld() || picture.isDecoding());
}

namespace {

// Whether a library whose file name holds `part` is mapped into this process
// (none elsewhere than on Linux).
bool libraryMapped(const QByteArray &part) {
    // Linux lists every file mapped into the process here. Where the file does not exist, opening
    // fails and the answer is false, so the check for an unloaded plug-in then passes without
    // showing anything.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(part);
}

} // namespace

TEST(PictureOnce, ReadsAsTheToolkitDoesAndLetsThePluginGo) {
    const QString path = QStringLiteral(":/pages/account/assets/images/bgm.jpg");
    // An earlier test may already have made the toolkit load the plug-in, and then it rightly
    // stays. The unloading is checked only when this read was what brought it in.
    const bool mappedBefore = libraryMapped("qjpeg");
    const PictureRead read = readPictureOnce(path, "jpeg", QStringLiteral("qjpeg"));
    ASSERT_FALSE(read.image.isNull()) << read.error.toStdString();
    if (!mappedBefore) {
        EXPECT_FALSE(libraryMapped("qjpeg")) << "the plug-in stays loaded";
    }
    // Must come after the check above, because QImageReader may load the plug-in by itself and
    // leave it loaded.
    EXPECT_EQ(read.image, QImageReader(path).read());

    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("plain.png"));
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(png));
    struct Case {
        const char *what;
        QString path;
    };
    // The PNG is a valid picture, so its failure shows that the reader keeps to the format it was
    // given and does not go by the content.
    const Case failures[] = {
        {"no such file", QStringLiteral(":/no/such/picture.jpg")},
        {"a picture of another format", png},
    };
    for (const Case &c : failures) {
        const PictureRead failed = readPictureOnce(c.path, "jpeg", QStringLiteral("qjpeg"));
        EXPECT_TRUE(failed.image.isNull()) << c.what;
        // A failure has to carry a text as well as a null image, so the caller has something to
        // report.
        EXPECT_FALSE(failed.error.isEmpty()) << c.what;
    }
}

TEST_F(AccountPagesTest, APictureStillDecodingWhenThePageHidesIsNotKept) {
    auto *page = show<LoginPage>(1000);
    ASSERT_TRUE(page->picture()->isDecoding());
    // Attached before the page hides, so a late result of the abandoned decoding would be counted
    // too.
    QSignalSpy ready(page->picture(), &SignInPicture::ready);
    window->hide();
    EXPECT_FALSE(page->picture()->isDecoding());
    // Shown again at once: one new decoding, whatever the first one brings.
    window->show();
    ASSERT_TRUE(waitUntil([page] { return page->picture()->isHeld(); }));
    // Gives a second, unwanted result the chance to arrive before the count is taken.
    drainEvents();
    EXPECT_EQ(ready.count(), 1);
    window->hide();
    drainEvents();
    EXPECT_FALSE(page->picture()->isHeld());
}

TEST_F(AccountPagesTest, TheButtonFacesFollowTheConfiguration) {
    // Has to come before the page is created, as the page starts looking for the configuration by
    // itself.
    breakConfigSources();
    auto *page = show<LoginPage>();
    EXPECT_EQ(page->signInButton()->face(), SignInButton::Face::configLoading);
    EXPECT_TRUE(ButtonBusy::refusesPresses(page->signInButton()));
    EXPECT_TRUE(page->retryButton()->isVisibleTo(window.get()));
    // Waits for both flags: the failure must be known and the check must have ended before the
    // error text and the retry button have their final state.
    ASSERT_TRUE(settle([&] {
        return page->controller()->state().configFailed &&
               !page->controller()->state().configLoading;
    }));
    EXPECT_EQ(page->errorBox()->text(), appLocalizations().cannotGetConfig());
    // A failed check does not free the sign-in button; it keeps its loading face, and retrying is
    // the way on.
    EXPECT_EQ(page->signInButton()->face(), SignInButton::Face::configLoading);
    EXPECT_FALSE(ButtonBusy::refusesPresses(page->retryButton()));

    fixConfigSources();
    QTest::mouseClick(page->retryButton(), Qt::LeftButton);
    // Checked right after the click, before any event runs, so the button must turn busy within
    // the press itself.
    EXPECT_TRUE(ButtonBusy::refusesPresses(page->retryButton())); // its ring while checking
    ASSERT_TRUE(settle([&] { return page->controller()->state().configReady; }));
    EXPECT_EQ(page->signInButton()->face(), SignInButton::Face::action);
    EXPECT_FALSE(ButtonBusy::refusesPresses(page->signInButton()));
    EXPECT_FALSE(page->retryButton()->isVisibleTo(window.get()));
    // The old error must go when the retry succeeds, not only when the page is opened again.
    EXPECT_TRUE(page->errorBox()->text().isEmpty());
}

TEST_F(AccountPagesTest, EnterInThePasswordFieldValidatesThenSignsIn) {
    auto *page = show<LoginPage>();
    ASSERT_TRUE(settle([&] { return page->controller()->state().configReady; }));
    // Both fields are empty, and both messages must appear: the check does not stop at the first
    // bad field.
    QTest::keyClick(page->passwordField()->edit(), Qt::Key_Return);
    EXPECT_EQ(page->emailField()->message(), appLocalizations().pleaseInputEmail());
    EXPECT_EQ(page->passwordField()->message(), appLocalizations().pleaseInputPassword());
    EXPECT_EQ(requestsTo("/passport/auth/login"), 0);

    QTest::keyClicks(page->emailField()->edit(), standin().demoEmail());
    QTest::keyClicks(page->passwordField()->edit(), standin().demoPassword());
    QTest::keyClick(page->passwordField()->edit(), Qt::Key_Return);
    // The busy face shows at once, before the panel has answered.
    EXPECT_EQ(page->signInButton()->face(), SignInButton::Face::busy);
    // Success is seen in the recorded route change; no home page is actually opened.
    ASSERT_TRUE(settle([&] { return calls.contains(QStringLiteral("reset:/home")); }));
}

TEST_F(AccountPagesTest, TheAutomaticSignInLocksTheFieldsButNotTheBoxes) {
    // Stored before the page is created, since the page reads these values as it starts. The first
    // flag is the automatic sign-in, the second the remembered account.
    remember(true, false, standin().demoEmail(), standin().demoPassword());
    auto *page = show<LoginPage>();
    // The clock is not moved, so the automatic sign-in stays in its waiting stage while the locks
    // are examined.
    ASSERT_TRUE(settle([&] { return page->controller()->state().autoRunning; }));
    EXPECT_FALSE(page->emailField()->isEnabled());
    EXPECT_FALSE(page->passwordField()->isEnabled());
    EXPECT_EQ(page->signInButton()->face(), SignInButton::Face::busy);
    EXPECT_TRUE(page->autoBox()->isChecked());
    // This box must stay usable, as unticking it is how the user gives up the automatic sign-in.
    EXPECT_TRUE(page->autoBox()->isEnabled());
    EXPECT_FALSE(page->rememberBox()->isEnabled()); // locked while "Auto login" is ticked
    EXPECT_EQ(page->emailField()->text(), standin().demoEmail());
    // The focus the e-mail field held went to the sign-in button, not to the
    // box after the fields, so Enter signs in once the wait is given up.
    EXPECT_EQ(QApplication::focusWidget(), page->signInButton());
}

// The start-up's update offer can cover the page before the automatic
// sign-in locks the fields: once it closes, after the sign-in was given up,
// the focus is on the sign-in button (Enter tries again), not back in the
// e-mail field the offer was opened from.
TEST_F(AccountPagesTest, AnOfferCoveringTheLockingPageGivesTheFocusBackToTheButton) {
    // Keeps the route's transition from depending on an animation; it is unset again at the end,
    // since the variable belongs to the whole process.
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    // A password the panel refuses: the automatic sign-in ends with the page
    // unlocked while the offer still covers it.
    remember(true, false, standin().demoEmail(), QStringLiteral("not-the-password"));
    window = std::make_unique<QWidget>();
    window->resize(1000, 760);
    auto *navigator = new Navigator(window.get());
    navigator->resize(window->size());
    auto *page = new LoginPage(context());
    navigator->setInitialPage(page);
    window->show();
    QApplication::setActiveWindow(window.get());
    // The offer must be opened while the e-mail field has the focus, because that is the widget a
    // plain return of focus would go back to.
    page->emailField()->edit()->setFocus();
    ASSERT_TRUE(page->emailField()->edit()->hasFocus());
    auto *offer = new QPushButton(QStringLiteral("offer"));
    QCoro::Task<std::optional<std::any>> shown =
        navigator->pushRoute(std::make_unique<CommonRoute>(offer));
    // The order matters: the offer is already on top when the sign-in starts and locks the field
    // beneath it.
    ASSERT_TRUE(settle([&] { return page->controller()->state().autoRunning; }));
    // Locking the covered page must not pull the focus out of the offer.
    EXPECT_TRUE(offer->hasFocus());
    // Lets the automatic sign-in pass its wait and ask the panel, which refuses the password.
    clock.advance(1s);
    ASSERT_TRUE(settle([&] { return page->controller()->state().autoSettled; }));
    // The field can take the focus again by now, so the last check shows a deliberate choice of
    // the button and not the lack of another candidate.
    ASSERT_TRUE(page->emailField()->isEnabled());
    navigator->pop();
    // Popping ends in the event loop; the focus is judged once the sign-in page is the only route
    // left.
    ASSERT_TRUE(settle([&] { return navigator->routes().size() == 1; }));
    EXPECT_EQ(QApplication::focusWidget(), page->signInButton());
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST_F(AccountPagesTest, ControlsAreNamedAndReachedByTab) {
    auto *page = show<LoginPage>();
    // With the configuration ready the retry button is hidden, which is why it is missing from the
    // list of Tab stops below.
    ASSERT_TRUE(settle([&] { return page->controller()->state().configReady; }));
    const AppLocalizations &l = appLocalizations();
    EXPECT_EQ(page->emailField()->edit()->accessibleName(), l.email());
    EXPECT_EQ(page->passwordField()->edit()->accessibleName(), l.password());
    EXPECT_EQ(page->languageButton()->accessibleName(), l.language());
    EXPECT_EQ(page->themeButton()->accessibleName(), l.themeMode());
    EXPECT_EQ(page->retryButton()->accessibleName(), l.tryAgainGetConfig());
    IconButton *eye = page->passwordField()->eye();
    EXPECT_TRUE(eye->isCheckable());
    EXPECT_FALSE(eye->isChecked());
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_TRUE(eye->isChecked());
    EXPECT_EQ(page->passwordField()->edit()->echoMode(), QLineEdit::Normal);

    // What has to be reachable, whatever the order; further stops are allowed as long as they are
    // not scroll areas.
    QList<QWidget *> wanted = {page->emailField()->edit(),
                               page->passwordField()->edit(),
                               eye,
                               page->rememberBox(),
                               page->autoBox(),
                               page->signInButton(),
                               page->languageButton(),
                               page->themeButton()};
    QSet<QWidget *> reached;
    page->emailField()->edit()->setFocus(Qt::TabFocusReason);
    // Qt reports a focus widget only for the active window, so without this the loop would have
    // nothing to send its keys to.
    QApplication::setActiveWindow(window.get());
    // Forty steps are far more than the eight controls expected, so the walk goes round at least
    // once; the set ignores repeats.
    for (int step = 0; step < 40; ++step) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QWidget *w : wanted)
        EXPECT_TRUE(reached.contains(w))
            << w->metaObject()->className() << " " << w->accessibleName().toStdString();
    // The column scrolls to the focused field; it is no stop of its own.
    for (QWidget *w : std::as_const(reached))
        EXPECT_EQ(qobject_cast<QAbstractScrollArea *>(w), nullptr)
            << "Tab stopped at " << w->metaObject()->className();
}

TEST_F(AccountPagesTest, TheLanguageMenuWritesTheStoredLocale) {
    QWidget *menu = buildLanguageMenu(appStore.get());
    // The menu was built without a parent, so the test owns it.
    std::unique_ptr<QWidget> owner(menu);
    const auto rows = menu->findChildren<QAbstractButton *>();
    // The rows follow loginLanguageValues() one for one, and the indexes below rely on that order.
    ASSERT_EQ(rows.size(), loginLanguageValues().size());
    EXPECT_TRUE(rows[0]->isChecked()); // "system" while nothing is stored
    rows[2]->click();                  // "fa"
    EXPECT_EQ(appStore->config().appSetting.locale, QStringLiteral("fa"));
    rows[0]->click();
    // "System" is stored as no locale at all, not as a word.
    EXPECT_EQ(appStore->config().appSetting.locale, std::nullopt);

    // The first two locales have translated names; the other two have none here and are shown by
    // their stored code.
    const std::pair<QString, QString> names[] = {
        {QStringLiteral("zh_CN"), appLocalizations().zh_CN()},
        {QStringLiteral("ja"), appLocalizations().ja()},
        {QStringLiteral("zh_HK"), QStringLiteral("zh_HK")},
        {QStringLiteral("de"), QStringLiteral("de")},
    };
    for (const auto &[stored, shown] : names)
        EXPECT_EQ(loginLocaleDisplayName(stored), shown) << stored.toStdString();
    // A stored locale outside the list ticks no row; in particular zh_HK is not taken for zh_CN.
    for (const QString &value : loginLanguageValues())
        EXPECT_FALSE(loginLanguageTicked(value, QStringLiteral("zh_HK"))) << value.toStdString();
    EXPECT_TRUE(loginLanguageTicked(QStringLiteral("zh_CN"), QStringLiteral("zh_CN")));
}

// The language tile holds the name beside the icon only while a locale is
// chosen: after "Default" it is as narrow as the icon again.
TEST_F(AccountPagesTest, TheLanguageTileShrinksBackAfterDefault) {
    auto *page = show<LoginPage>();
    QWidget *tile = page->languageButton()->parentWidget();
    // Changes the locale through the store, not through the menu, and then runs the events so that
    // the tile can lay itself out again.
    const auto choose = [&](std::optional<QString> locale) {
        appStore->appSetting().updateState([&locale](const AppSettingProps &props) {
            AppSettingProps next = props;
            next.locale = locale;
            return next;
        });
        drainEvents();
    };
    const int bare = tile->width();
    EXPECT_EQ(bare, page->themeButton()->width()) << "the icon's square, as its neighbours";
    choose(QStringLiteral("ru"));
    const int named = tile->width();
    // The margin of 20 pixels makes sure that a name has been added and the tile has not just
    // shifted by rounding.
    EXPECT_GT(named, bare + 20);
    choose(std::nullopt);
    EXPECT_EQ(tile->width(), bare);
}

// The dot of a chosen mode sits at the button's lower right corner, also when
// the button gets its size after the dot was placed.
TEST(ThemeButtonDot, FollowsTheButtonsSize) {
    IconButton button(QStringLiteral("palette"), QStringLiteral("theme"));
    setThemeButtonDot(&button, ThemeMode::dark);
    button.show();
    button.resize(40, 40);
    const QWidget *dot = button.findChild<QWidget *>(QStringLiteral("themeDot"));
    ASSERT_NE(dot, nullptr);
    // QRect::bottomRight() is the last pixel inside, so in a button 40 wide, whose last pixel is
    // 39, a dot ending at 37 leaves two pixels free. At 48 by 44 the same distance gives 45 and
    // 41.
    EXPECT_EQ(dot->geometry().bottomRight(), QPoint(37, 37));
    button.resize(48, 44);
    EXPECT_EQ(dot->geometry().bottomRight(), QPoint(45, 41));
    // The system mode has no dot, and the old one must be gone at once, without a turn of the
    // event loop.
    setThemeButtonDot(&button, ThemeMode::system);
    EXPECT_EQ(button.findChild<QWidget *>(QStringLiteral("themeDot")), nullptr);
}

TEST_F(AccountPagesTest, TheThemeMenuWritesModeAndPureBlack) {
    QWidget *menu = buildThemeMenu(appStore.get(), [this] { calls << QStringLiteral("picker"); });
    std::unique_ptr<QWidget> owner(menu);
    // Looking at direct children only keeps a control inside a row from being counted as a row.
    const auto rows = menu->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), 5); // three modes, pure black, colour
    // Rows 0 to 2 are the modes with dark last, row 3 is pure black and row 4 opens the colour
    // picker.
    rows[2]->click();
    EXPECT_EQ(appStore->config().themeProps.themeMode, ThemeMode::dark);
    rows[3]->click();
    EXPECT_TRUE(appStore->config().themeProps.pureBlack);
    rows[4]->click();
    EXPECT_TRUE(calls.contains(QStringLiteral("picker")));
    EXPECT_EQ(loginColorSwatches().size(), 15);
    // The first swatch stands for no chosen colour, so a caller has to handle an empty optional in
    // this list.
    EXPECT_EQ(loginColorSwatches().first(), std::nullopt);
    EXPECT_EQ(loginColorSwatches()[2], 0xFF2196F3);
}

// The theme menu stays open after the pure black row, so each choice flips
// the stored value and the switch follows; a value stored while the menu was
// open counts too.
TEST_F(AccountPagesTest, ThePureBlackRowFlipsWhatIsStoredNow) {
    // No picker is needed here, as the colour row is not clicked.
    QWidget *menu = buildThemeMenu(appStore.get(), {});
    std::unique_ptr<QWidget> owner(menu);
    const auto rows = menu->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), 5);
    auto *pureSwitch = rows[3]->findChild<Switch *>();
    ASSERT_NE(pureSwitch, nullptr);
    // The stored value starts as false, so three clicks give true, false, true, and the switch has
    // to agree after each.
    for (const bool expected : {true, false, true}) {
        rows[3]->click();
        EXPECT_EQ(appStore->config().themeProps.pureBlack, expected);
        EXPECT_EQ(pureSwitch->value(), expected);
    }
    // The loop left true behind; this sets false without touching the menu. A row that flipped its
    // own remembered true would now write false, while one that reads the store writes true.
    appStore->themeSetting().updateState([](const ThemeProps &old) {
        ThemeProps next = old;
        next.pureBlack = false;
        return next;
    });
    rows[3]->click();
    EXPECT_TRUE(appStore->config().themeProps.pureBlack);
    EXPECT_TRUE(pureSwitch->value());
}

// Each row of the theme menu gets the room its label needs beside its end
// control: the menu is as wide as its widest row (a row held to its own
// width had held the whole popup to the narrowest, "Pure black mode" cut).
TEST_F(AccountPagesTest, TheThemeMenuIsAsWideAsItsWidestRow) {
    for (const char *locale : {"en", "fa"}) {
        SCOPED_TRACE(locale);
        // Loaded before the menu is built, so that its labels and their widths belong to this
        // language.
        AppLocalizationDelegate().load(*LocaleId::fromString(QString::fromLatin1(locale)));
        QWidget *menu = buildThemeMenu(appStore.get(), {});
        std::unique_ptr<QWidget> owner(menu);
        const auto rows = menu->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(rows.size(), 5);
        QAbstractButton *pure = rows[3];
        // The theme's font is completed from the row's own font, so the label is measured in the
        // font in which the row is expected to draw it.
        const QFontMetrics metrics(textTheme(pure).bodyLarge.font.resolve(pure->font()), pure);
        const auto *pureSwitch = pure->findChild<QWidget *>();
        ASSERT_NE(pureSwitch, nullptr);
        // Start, label, gap, switch, end.
        EXPECT_GE(pure->sizeHint().width(),
                  48 + metrics.horizontalAdvance(appLocalizations().pureBlackMode()) + 8 +
                      pureSwitch->sizeHint().width() + 12);
        // Loading a language does not turn this parentless menu round by itself in the test, so
        // the direction is set by hand.
        menu->setLayoutDirection(QString::fromLatin1(locale) == QStringLiteral("fa")
                                     ? Qt::RightToLeft
                                     : Qt::LeftToRight);
        menu->resize(popupSize(menu));
        menu->show();
        QApplication::processEvents();
        // Each row must get at least the width it asks for; one that falls short would cut its
        // label.
        for (QAbstractButton *row : rows)
            EXPECT_GE(row->width(), row->sizeHint().width()) << row->accessibleName().toStdString();
        // The switch sits at the row's end, clear of the label's room (right
        // to left too).
        const int label = metrics.horizontalAdvance(appLocalizations().pureBlackMode());
        const QRect switchBox = pureSwitch->geometry();
        // From left to right the label takes the room from 48 to 48 + label, and the switch must
        // start after it. Mirrored, the label ends 48 before the right edge, so the switch must
        // end before width - 48 - label.
        if (pure->isRightToLeft())
            EXPECT_LE(switchBox.right(), pure->width() - 48 - label);
        else
            EXPECT_GE(switchBox.left(), 48 + label);
    }
    // The loaded language is shared by the whole process, and later tests compare English texts.
    AppLocalizationDelegate().load(*LocaleId::fromString(QStringLiteral("en")));
}

TEST_F(AccountPagesTest, RegistrationShowsLoadingThenTheFormTheRulesShape) {
    api->updateBaseUrl(standin().api());
    auto *page = show<RegisterPage>(420, 760);
    EXPECT_TRUE(page->showsLoading());
    // The form's shape depends on rules that come from the panel: here they ask for an e-mail code
    // and offer three domains.
    ASSERT_TRUE(settle([&] { return !page->showsLoading(); }));
    EXPECT_TRUE(page->codeField()->isVisibleTo(window.get()));
    EXPECT_EQ(page->domainList()->count(), 3);
    EXPECT_EQ(page->domainList()->currentText(), QStringLiteral("@gmail.com"));

    // Bad input: each field's message, nothing sent.
    page->submit();
    EXPECT_EQ(page->emailField()->message(), appLocalizations().emailInput());
    EXPECT_EQ(page->passwordField()->message(), appLocalizations().pleaseInputPassword());
    EXPECT_EQ(page->codeField()->message(), appLocalizations().pleaseInputEmailCode());
    // The refusal must come from the page itself; no request may have gone out.
    EXPECT_EQ(requestsTo("/passport/auth/register"), 0);

    // The keyboard starts on the first field once the form shows.
    EXPECT_EQ(QApplication::focusWidget(), page->emailField()->edit());
    // Only the part before the @ is typed, since the domain comes from the list beside the field.
    QTest::keyClicks(page->emailField()->edit(), QStringLiteral("newcomer"));
    // Send, by keyboard: the focus stays on it while the code goes out and
    // while it counts down (disabled, it went to "Back to login").
    page->sendButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->sendButton(), Qt::Key_Space);
    EXPECT_TRUE(page->sendButton()->hasFocus());
    // The countdown begins only after the panel has accepted the request, hence the wait.
    ASSERT_TRUE(settle([&] { return page->controller()->state().countingDown; }));
    EXPECT_EQ(page->sendButton()->text(), QStringLiteral("60 seconds"));
    // The button refuses presses without being disabled; a disabled widget would lose the keyboard
    // focus.
    EXPECT_TRUE(ButtonBusy::refusesPresses(page->sendButton()));
    EXPECT_TRUE(page->sendButton()->hasFocus());
    QTest::keyClick(page->sendButton(), Qt::Key_Space); // refused, stays
    EXPECT_TRUE(page->sendButton()->hasFocus());
    // Still one request: the second press of Space was swallowed by the countdown.
    EXPECT_EQ(requestsTo("/passport/comm/sendEmailVerify"), 1);
    // One step of the fake clock is one second of the countdown, 60 to 59.
    clock.advance(1s);
    EXPECT_EQ(page->sendButton()->text(), QStringLiteral("59 seconds"));
}

TEST_F(AccountPagesTest, ChangingShowsEveryMessageAtOnce) {
    auto *page = show<ChangePasswordPage>(420, 760);
    // All three fields are empty, and each must get its message in the same pass, without waiting
    // for the one before it to be filled.
    page->submit();
    EXPECT_EQ(page->currentField()->message(), appLocalizations().pleaseInputCurrentPassword());
    EXPECT_EQ(page->newField()->message(), appLocalizations().pleaseInputNewPassword());
    EXPECT_EQ(page->confirmField()->message(), appLocalizations().confirmNewPassword());
    EXPECT_EQ(requestsTo("/user/changePassword"), 0);

    // Each field has its own eye: showing the new password must leave the other two hidden.
    QTest::mouseClick(page->newField()->eye(), Qt::LeftButton);
    EXPECT_EQ(page->newField()->edit()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(page->currentField()->edit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page->confirmField()->edit()->echoMode(), QLineEdit::Password);
}

// The change-password page's eyes tell the state (struck out while the
// characters are hidden); the sign-in and reset pages' eyes offer the action.
TEST_F(AccountPagesTest, EachPagesEyeShowsItsOwnPicture) {
    const QString open = QStringLiteral("visibility");
    const QString struck = QStringLiteral("visibility_off");
    // With every field hidden at first, this page shows the struck-out eye, the picture of the
    // present state.
    auto *change = show<ChangePasswordPage>(420, 760);
    for (PasswordField *field :
         {change->currentField(), change->newField(), change->confirmField()})
        EXPECT_EQ(field->eye()->iconName(), struck);
    QTest::mouseClick(change->newField()->eye(), Qt::LeftButton);
    EXPECT_EQ(change->newField()->eye()->iconName(), open);
    EXPECT_EQ(change->currentField()->eye()->iconName(), struck);
    QTest::mouseClick(change->newField()->eye(), Qt::LeftButton);
    EXPECT_EQ(change->newField()->eye()->iconName(), struck);

    // Replaces the window, so `change` must not be used from here on. In the same hidden state
    // this page shows the open eye, the picture of what a press would do.
    auto *reset = show<ResetPasswordPage>(420, 760);
    EXPECT_EQ(reset->passwordField()->eye()->iconName(), open);
    QTest::mouseClick(reset->passwordField()->eye(), Qt::LeftButton);
    EXPECT_EQ(reset->passwordField()->eye()->iconName(), struck);
}

TEST_F(AccountPagesTest, ResetRefusesAnEmptyFormAndCountsOnItsSendButton) {
    api->updateBaseUrl(standin().api());
    auto *page = show<ResetPasswordPage>(420, 760);
    // Enter in the last field submits the form, as on the sign-in page.
    QTest::keyClick(page->passwordField()->edit(), Qt::Key_Return);
    EXPECT_EQ(page->emailField()->message(), appLocalizations().pleaseInputEmail());
    EXPECT_EQ(page->codeField()->message(), appLocalizations().pleaseInputEmailCode());
    EXPECT_EQ(page->passwordField()->message(), appLocalizations().newPassword());
    QTest::mouseClick(page->sendButton(), Qt::LeftButton);
    // Sending a code without an address reports in the page's error box, whereas submitting put
    // its messages under the fields.
    EXPECT_EQ(page->errorBox()->text(), appLocalizations().pleaseInputEmail());
    EXPECT_EQ(requestsTo("/passport/comm/sendEmailVerify"), 0);
}

// The reset page counts down on its Send button in whole words, in the form
// the count takes (Russian: 21 секунда, 22 секунды, 25 секунд).
TEST_F(AccountPagesTest, ResetCountsDownOnItsSendButtonInTheFormOfTheCount) {
    api->updateBaseUrl(standin().api());
    // An object of this scope, so it takes effect also when a failed ASSERT leaves the test early.
    const tw::test::EnglishAfterwards englishAfterwards;
    AppLocalizations::load(LocaleId{"ru", {}, std::nullopt});
    auto *page = show<ResetPasswordPage>(420, 760);
    QTest::keyClicks(page->emailField()->edit(), standin().demoEmail());
    QTest::mouseClick(page->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return page->controller()->state().countingDown; }));
    EXPECT_EQ(page->sendButton()->text(), QString::fromUtf8("60 секунд"));
    // The counts are chosen for the Russian plural rules: 21 and 1 take the singular, 2 the form
    // for few, and 20 and 12 the form for many. That 12 differs from 2 catches a rule that looks
    // only at the last digit.
    const std::map<int, const char *> shown{{21, "21 секунда"},
                                            {20, "20 секунд"},
                                            {12, "12 секунд"},
                                            {2, "2 секунды"},
                                            {1, "1 секунда"}};
    // The countdown stands at 60, so after the first second 59 are left; after 59 steps it shows
    // 1.
    for (int left = 59; left >= 1; --left) {
        clock.advance(1s); // each wait is armed after the last one ended
        if (shown.count(left)) {
            EXPECT_EQ(page->sendButton()->text(), QString::fromUtf8(shown.at(left))) << left;
            // A reader hears "Send", with the seconds as its description.
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(page->sendButton());
            ASSERT_NE(node, nullptr);
            // The name must stay "Send" while the visible text changes, or the button would seem
            // to be another one every second.
            EXPECT_EQ(node->text(QAccessible::Name), appLocalizations().send()) << left;
            EXPECT_EQ(node->text(QAccessible::Description), QString::fromUtf8(shown.at(left)))
                << left;
        }
    }
    // Ending the countdown after the last second may take a further step. The bound of three keeps
    // a countdown that never ends from hanging the test; the assertion below then fails.
    for (int extra = 0; extra < 3 && page->controller()->state().countingDown; ++extra)
        clock.advance(1s);
    ASSERT_FALSE(page->controller()->state().countingDown);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(page->sendButton());
    EXPECT_EQ(node->text(QAccessible::Name), appLocalizations().send());
    // Once the count is over, no old number may remain in the description.
    EXPECT_EQ(node->text(QAccessible::Description), QString());
}

// Esc and Alt+Left leave the pages that were opened from another page, from
// whichever field has the keyboard.
TEST_F(AccountPagesTest, EscOrAltLeftLeavesThePage) {
    api->updateBaseUrl(standin().api());
    // Without transitions a route is gone soon after the key press; it is set back at the end
    // because it holds for the whole process.
    setSystemReducedMotion(true);
    struct Key {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key keys[] = {{"Esc", Qt::Key_Escape, Qt::NoModifier},
                        {"Alt+Left", Qt::Key_Left, Qt::AltModifier}};
    // Each entry makes a page without a parent, which is then handed to the navigator by the push.
    const std::function<QWidget *(const ScreenContext &)> pages[] = {
        [](const ScreenContext &c) { return new RegisterPage(c); },
        [](const ScreenContext &c) { return new ResetPasswordPage(c); },
        [](const ScreenContext &c) { return new ChangePasswordPage(c); },
    };
    for (const Key &key : keys) {
        for (const auto &make : pages) {
            // A fresh navigator for each pair of key and page, so one that failed to close cannot
            // influence the next.
            Navigator navigator;
            navigator.resize(420, 760);
            navigator.setInitialPage(new QLabel(QStringLiteral("below")));
            navigator.show();
            QWidget *page = make(context());
            SCOPED_TRACE(std::string(key.name) + " on " + page->metaObject()->className());
            auto leaving = BaseNavigator::push<bool>(&navigator, page);
            // There is something to pop only when the page lies above the "below" label, so a push
            // that never happened is not mistaken for a page that closed.
            ASSERT_TRUE(settle([&] { return navigator.canPop(); }));
            // QPointer turns null when the field is deleted with its page, so the release below is
            // not sent to a dead widget.
            QPointer<QLineEdit> field = page->findChild<QLineEdit *>();
            ASSERT_NE(field, nullptr);
            field->setFocus();
            // The press leaves the page, which may take the field with it
            // before the release.
            QTest::keyPress(field, key.key, key.modifiers);
            if (field)
                QTest::keyRelease(field, key.key, key.modifiers);
            EXPECT_TRUE(settle([&] { return !navigator.canPop(); }));
        }
    }
    setSystemReducedMotion(false);
}

// Pushed, a form gives the keyboard to its first field (typing went nowhere
// and the first Tab landed on Back); the registration form once its rules
// have loaded.
TEST_F(AccountPagesTest, PushedFormsStartOnTheirFirstField) {
    api->updateBaseUrl(standin().api());
    setSystemReducedMotion(true);
    // `first` casts the plain widget to the type that `make` in the same row creates, so the two
    // must always be kept in step.
    struct Form {
        std::function<QWidget *(const ScreenContext &)> make;
        std::function<QWidget *(QWidget *)> first;
    };
    const Form forms[] = {
        {[](const ScreenContext &c) { return new RegisterPage(c); },
         [](QWidget *p) { return static_cast<RegisterPage *>(p)->emailField()->edit(); }},
        {[](const ScreenContext &c) { return new ResetPasswordPage(c); },
         [](QWidget *p) { return static_cast<ResetPasswordPage *>(p)->emailField()->edit(); }},
        {[](const ScreenContext &c) { return new ChangePasswordPage(c); },
         [](QWidget *p) { return static_cast<ChangePasswordPage *>(p)->currentField()->edit(); }},
    };
    for (const Form &form : forms) {
        Navigator navigator;
        navigator.resize(420, 760);
        navigator.setInitialPage(new QLabel(QStringLiteral("below")));
        navigator.show();
        navigator.activateWindow();
        // Needed for QApplication::focusWidget(), which knows only the focus inside the active
        // window.
        QApplication::setActiveWindow(&navigator);
        QWidget *page = form.make(context());
        SCOPED_TRACE(page->metaObject()->className());
        auto leaving = BaseNavigator::push<bool>(&navigator, page);
        ASSERT_TRUE(settle([&] { return navigator.canPop(); }));
        // Waits instead of checking at once, because the registration form takes the focus only
        // after its rules have arrived.
        EXPECT_TRUE(settle([&] { return QApplication::focusWidget() == form.first(page); }));
    }
    setSystemReducedMotion(false);
}

TEST_F(AccountPagesTest, EmailsStayStartAlignedRightToLeft) {
    auto *page = show<LoginPage>();
    const auto horizontal = [page] {
        return page->emailField()->edit()->alignment() & Qt::AlignHorizontal_Mask;
    };
    // Set on the window and inherited by the field, as it happens when the application changes its
    // direction.
    window->setLayoutDirection(Qt::RightToLeft);
    // Qt mirrors left and right alignment in a right-to-left widget; AlignAbsolute turns that off,
    // so AlignRight here really means the right side, where the line starts.
    EXPECT_EQ(horizontal(), Qt::AlignRight | Qt::AlignAbsolute);
    window->setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(horizontal(), Qt::AlignLeft | Qt::AlignAbsolute);
}

TEST(AccountGradient, ItsTextReadsOverTheWholeGradientForEveryChoiceOfColour) {
    // The registration, reset and change pages write their headings, lines,
    // title and back arrow straight on the gradient.
    for (const auto &choice : themeColorChoices()) {
        const ColorScheme dark = appColorScheme(Brightness::dark, choice, {});
        // Three schemes for each choice of colour: light, dark, and dark turned to pure black,
        // whose background differs while the text must remain readable.
        for (const ColorScheme &scheme :
             {appColorScheme(Brightness::light, choice, {}), dark, toPureBlack(dark, true)}) {
            QWidget page;
            page.resize(64, 64);
            ThemeScope::apply(&page, scheme);
            // A new QImage holds undefined pixels, so the values read below mean something only
            // because the gradient is painted over them first.
            QImage image(page.size(), QImage::Format_ARGB32);
            QPainter painter(&image);
            paintAccountGradient(painter, &page);
            // The painter is finished before the image is read.
            painter.end();
            const QColor content = accountGradientContent(scheme);
            // The two opposite corners of the 64 by 64 image, with 63 as the last pixel in each
            // direction.
            for (const QPoint &corner : {QPoint(0, 0), QPoint(63, 63)}) {
                // 4.5 is the contrast that WCAG asks for text of normal size.
                EXPECT_GE(contrastRatio(content, image.pixelColor(corner)), 4.5)
                    << (choice ? QString::number(quint32(*choice), 16).toStdString() : "default")
                    << (scheme.brightness == Brightness::dark ? " dark " : " light ")
                    << content.name().toStdString() << " on "
                    << image.pixelColor(corner).name().toStdString();
            }
        }
    }
    QWidget dark;
    ThemeScope::apply(&dark, appColorScheme(Brightness::dark, std::nullopt, {}));
    // Checks a real heading as well, since the loop above judges the computed colour and not
    // whether a label uses it.
    QLabel *heading = AccountPageFrame::makeHeading(QStringLiteral("Register"), &dark);
    EXPECT_NE(heading->palette().color(QPalette::WindowText), QColor(Qt::white))
        << "the dark scheme's light gradient carries dark text";
}

} // namespace
} // namespace tw::test
