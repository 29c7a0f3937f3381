// The account tab and the support pages as a person sees them, in light,
// dark and Persian, wide and narrow. Each is drawn and checked; with
// TIDEWELL_SUPPORT_SCREENSHOTS=<folder> it is saved there as PNG. Under Xvfb:
//   tests/support/with-xvfb.sh env QT_QPA_PLATFORM=xcb
//     TIDEWELL_SUPPORT_SCREENSHOTS=build/screenshots build/bin/tw_support_screens_test
#include "accessible_walk.h"
#include "screen_look_fixture.h"
#include "support_pages_fixture.h"

#include "pages/support/invite_code_controller.h"
#include "pages/support/invite_code_page.h"
#include "pages/support/notice_card.h"
#include "pages/support/notice_controller.h"
#include "pages/support/notice_page.h"
#include "pages/support/ticket_detail_controller.h"
#include "pages/support/ticket_detail_page.h"
#include "pages/support/ticket_draft_dialog.h"
#include "pages/support/ticket_list_controller.h"
#include "pages/support/ticket_list_page.h"
#include "process_wide_environment.h"
#include "tabs/account/profile_controller.h"
#include "tabs/account/profile_tab.h"
#include "tabs/account/user_card.h"

#include "common/color_scheme.h"
#include "l10n/app_localizations.h"
#include "l10n/locale_id.h"
#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "models/color_schemes.h"
#include "system/request.h"
#include "ui_support/color_ext.h"
#include "widgets/buttons.h"
#include "widgets/theme.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <functional>
#include <optional>

namespace tw::test {
namespace {

// The initialiser registers the environment before main runs the tests. GoogleTest then owns the
// object, so the pointer is never deleted here and exists only to make the registration happen.
const auto *const kSupportScreensTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new ProcessWideEnvironment<l10n::MessageLookup, ToolkitTranslations, Theme, Request>);

// One look in which each SupportScreens test is run. The name ends up both in the PNG's file name
// and, with its hyphens replaced, in the test's name, so it must be unique.
struct Variant {
    const char *name;
    Brightness brightness;
    const char *locale;
    QSize size;
};

class SupportScreens : public test::ScreenLookFixture<SupportPagesTest, Variant> {
protected:
    void SetUp() override {
        ScreenLookFixture::SetUp();
        useConfig(1);
    }
    // Pending work is run first, so that both the name check and the picture see the finished
    // layout. The file is named from what and the variant, for example support-tab-light-wide.png;
    // two calls with the same what in one variant would write the same file.
    void shoot(const QString &what) {
        pump();
        // What a screen reader can act on has a name.
        EXPECT_EQ(unnamedActionableControls(navigator.get()), QStringList()) << what.toStdString();
        saveScreenshot(
            *navigator, screenshotFolder("TIDEWELL_SUPPORT_SCREENSHOTS"),
            QStringLiteral("support-%1-%2.png").arg(what, QString::fromLatin1(GetParam().name)));
    }
    // Looks through everything under the navigator and skips hidden buttons, since a covered page
    // may hold one with the same label. Null means that it is not there yet, which lets a caller
    // poll with it.
    FilledButton *buttonLabelled(const QString &text) {
        for (FilledButton *b : navigator->findChildren<FilledButton *>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }
};

TEST_P(SupportScreens, AccountTab) {
    ScreenContext context = screens();
    // A fixed clock keeps text that depends on the current time the same on each run. It must be
    // set before the context is handed to the tab.
    context.shell.nowSeconds = [] { return qint64(1765000000); };
    auto *tab = host(new ProfileTab(context), GetParam().size);
    // The entries, card and dialogs below are used without further checks, so the test stops here
    // if loading does not finish.
    ASSERT_TRUE(settle([tab] { return !tab->controller()->state().loading; }));
    shoot(QStringLiteral("tab"));
    // Each entry's label shows whole ("Official website" in Persian at 400 px).
    for (PushButton *entry : tab->supportEntries())
        for (QLabel *label : entry->findChildren<QLabel *>()) {
            // A wrapping label is cut off at the bottom, so the height its text needs at the
            // present width is compared with its height. A label on one line is cut off at the
            // side, so the text's width is compared instead.
            const int needed = label->wordWrap()
                                   ? label->heightForWidth(label->width())
                                   : label->fontMetrics().horizontalAdvance(label->text());
            const int has = label->wordWrap() ? label->height() : label->width();
            EXPECT_LE(needed, has) << label->text().toStdString();
        }
    // The row is clicked to expand the card before its transfer button is used, and each state is
    // drawn in between.
    tab->userCard()->row()->click();
    shoot(QStringLiteral("tab-expanded"));
    tab->userCard()->transferButton()->click();
    shoot(QStringLiteral("transfer"));
    // The transfer dialog is closed first, so the withdraw picture does not show it as well.
    navigator->pop();
    pump();
    tab->showWithdraw();
    // The withdraw dialog is not complete at once, so its confirm button serves as the sign that
    // it is ready. The label comes from the catalogue, which makes the search work in Persian too.
    ASSERT_TRUE(
        settle([this] { return buttonLabelled(appLocalizations().confirmWithdraw()) != nullptr; }));
    shoot(QStringLiteral("withdraw"));
}

TEST_P(SupportScreens, Notices) {
    auto *page = host(new NoticePage(screens()), GetParam().size);
    ASSERT_TRUE(settle([page] { return !page->controller()->state().loading; }));
    pump();
    // Both cards are indexed below, so fewer than two must end the test here.
    ASSERT_GE(page->cards().size(), 2);
    page->controller()->toggleExpanded(0);
    page->controller()->toggleExpanded(1);
    // The first notice's picture is expected to load and the second's to fail. Waiting for both
    // results puts the loaded and the failed look into one screenshot, rather than a placeholder.
    ASSERT_TRUE(settle([page] {
        return page->cards()[0]->image()->hasImage() && page->cards()[1]->image()->failed();
    }));
    shoot(QStringLiteral("notices"));
}

// Three pages are hosted in turn, and each is drawn only after its own controller has finished
// loading; a picture taken earlier would show the loading state.
TEST_P(SupportScreens, InvitesAndTickets) {
    auto *invites = host(new InviteCodePage(screens()), GetParam().size);
    ASSERT_TRUE(settle([invites] { return !invites->controller()->state().loading; }));
    shoot(QStringLiteral("invites"));
    auto *tickets = host(new TicketListPage(screens()), GetParam().size);
    ASSERT_TRUE(settle([tickets] { return !tickets->controller()->state().loading; }));
    shoot(QStringLiteral("tickets"));
    auto *ticket = host(new TicketDetailPage(screens(), 1), GetParam().size);
    ASSERT_TRUE(settle([ticket] { return !ticket->controller()->state().loading; }));
    shoot(QStringLiteral("conversation"));
}

// A page built in one scheme and then switched looks like the same page built
// in the new one: colours read once while a page is built would stay in the
// old theme.
class SupportLiveTheme : public SupportPagesTest {
protected:
    void SetUp() override {
        SupportPagesTest::SetUp();
        applyScreenLook(Brightness::light, "en");
        useConfig(1);
    }
    // Undone in the reverse order of SetUp: the look is reset while the base fixture's objects
    // still exist.
    void TearDown() override {
        resetScreenLook();
        SupportPagesTest::TearDown();
    }
    // Builds a new page under one scheme, optionally switches the scheme once the page has
    // settled, and returns its picture. Without switchedTo the page is drawn as built, which gives
    // the reference picture.
    template <class Page>
    QImage shoot(const std::function<Page *()> &make, const std::function<bool(Page *)> &ready,
                 const ColorScheme &built, const std::optional<ColorScheme> &switchedTo) {
        // The scheme has to be in place before make runs, because colours read in a constructor
        // are exactly what the comparison is after.
        theme().setColorScheme(built);
        Page *page = host(make(), {480, 760});
        // ASSERT macros return without a value and cannot be used in a function that returns an
        // image, so a timeout is recorded and the drawing goes on. An empty ready is skipped,
        // since calling an empty std::function throws.
        EXPECT_TRUE(settle([page, &ready] {
            return !page->controller()->state().loading && (!ready || ready(page));
        }));
        pump();
        if (switchedTo) {
            theme().setColorScheme(*switchedTo);
            pump();
        }
        // Both pictures get the same pixel format without transparency, so that only visible
        // colours can differ.
        return navigator->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Compares a page that lived through a switch with one built directly in the target scheme,
    // once from light to dark and once from dark to pure black. make is called four times in all,
    // so it must return a new page each time.
    template <class Page>
    void expectFollows(const char *name, std::function<Page *()> make,
                       std::function<bool(Page *)> ready = {}) {
        const ColorScheme light =
            ColorScheme::fromSeed(QColor::fromRgba(ColorSchemes::kDefaultSeed), Brightness::light);
        const ColorScheme dark =
            ColorScheme::fromSeed(QColor::fromRgba(ColorSchemes::kDefaultSeed), Brightness::dark);
        const ColorScheme black = toPureBlack(dark, true);
        for (const auto &[from, to] : {std::pair{light, dark}, std::pair{dark, black}}) {
            const QImage switched = shoot<Page>(make, ready, from, to);
            const QImage fresh = shoot<Page>(make, ready, to, std::nullopt);
            // A very small share of difference is allowed, so the two drawings need not match to
            // the last pixel.
            EXPECT_LT(differingShare(switched, fresh), 0.002)
                << name << (to == black ? ", dark to pure black" : ", light to dark");
        }
    }
};

TEST_F(SupportLiveTheme, EverySupportScreenFollowsASwitch) {
    ScreenContext context = screens();
    context.shell.nowSeconds = [] { return qint64(1765000000); };
    // The context is captured by value, fixed clock included, so both pictures of a pair are built
    // for the same moment.
    expectFollows<ProfileTab>("account tab", [context] { return new ProfileTab(context); });
    expectFollows<NoticePage>(
        "notices", [this] { return new NoticePage(screens()); },
        [](NoticePage *page) {
            // Their pictures arrive on their own time.
            return std::ranges::all_of(page->cards(), [](NoticeCard *card) {
                // A card without a picture is ready at once, and a failed picture counts as
                // finished too; waiting for hasImage alone would never end for a picture that
                // cannot be loaded.
                return !card->image() || card->image()->hasImage() || card->image()->failed();
            });
        });
    expectFollows<InviteCodePage>("invite codes", [this] { return new InviteCodePage(screens()); });
    expectFollows<TicketListPage>("tickets", [this] { return new TicketListPage(screens()); });
    expectFollows<TicketDetailPage>("conversation",
                                    [this] { return new TicketDetailPage(screens(), 1); });
}

// The account tab and the support pages name every control a screen reader
// can act on in every language, after a switch of language too.
TEST_F(SupportPagesTest, EveryActionableControlIsNamedInEveryLanguage) {
    useConfig(1);
    ScreenContext context = screens();
    context.shell.nowSeconds = [] { return qint64(1765000000); };
    // Runs the page now on screen through the supported languages without rebuilding it, so a name
    // that was set once and not renewed after a switch can be caught. An empty list is expected,
    // and a failure prints the offending controls with the language.
    const auto walk = [&](const char *what) {
        for (const LocaleId &locale : supportedLocales()) {
            applyToolkitLocale(locale);
            // QApplication passes LanguageChange on to the top-level widgets, and they pass it to
            // their children. The event is allocated with new because postEvent takes ownership;
            // it is delivered only when pump runs the queue.
            QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
            pump();
            EXPECT_EQ(unnamedActionableControls(navigator.get()), QStringList())
                << what << " " << locale.textForm().toStdString();
        }
        // Back to English, so the next page is built in the same language as the first and goes
        // through real switches as well.
        applyToolkitLocale(LocaleId::fromString(QStringLiteral("en")));
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
        pump();
    };
    auto *tab = host(new ProfileTab(context), QSize(1280, 800));
    ASSERT_TRUE(settle([tab] { return !tab->controller()->state().loading; }));
    // Two words from the catalogue, not two joined.
    bool toolsNamed = false;
    // The match is exact, capitals included, so two separate labels joined in code, such as "Tools
    // and Settings", would not pass.
    for (QWidget *entry : tab->supportEntries())
        toolsNamed = toolsNamed || entry->accessibleName() == QStringLiteral("Tools and settings");
    EXPECT_TRUE(toolsNamed);
    walk("account tab");
    auto *tickets = host(new TicketListPage(screens()), QSize(1280, 800));
    ASSERT_TRUE(settle([tickets] { return !tickets->controller()->state().loading; }));
    walk("tickets");
    auto *ticket = host(new TicketDetailPage(screens(), 1), QSize(1280, 800));
    ASSERT_TRUE(settle([ticket] { return !ticket->controller()->state().loading; }));
    walk("conversation");
    auto *invites = host(new InviteCodePage(screens()), QSize(1280, 800));
    ASSERT_TRUE(settle([invites] { return !invites->controller()->state().loading; }));
    walk("invites");
}

// The ticket's content field reports the focus itself when it has it: a
// screen reader hears the field's name, not an unnamed part of it.
TEST_F(SupportPagesTest, TheTicketContentFieldTakesTheFocusItself) {
    QWidget window;
    auto *form = new TicketDraftForm(TicketDraft{}, &window);
    window.resize(400, 300);
    form->resize(400, 300);
    window.show();
    // A widget gets keyboard focus only in the active window; without this the setFocus calls
    // below would not take effect.
    QApplication::setActiveWindow(&window);
    pump();
    for (QWidget *field : QList<QWidget *>{form->titleField(), form->contentField()}) {
        field->setFocus(Qt::TabFocusReason);
        pump();
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(&window);
        // Follows the focus down from the window to the innermost node that reports it. The
        // comparison with node itself ends the walk when an interface names itself as its focus
        // child, which would otherwise loop for ever.
        while (node && node->focusChild() && node->focusChild() != node)
            node = node->focusChild();
        ASSERT_TRUE(node);
        // Stopping at an inner part, such as the viewport of a text area, would give another
        // object here; the class name in the message shows which one took the focus.
        EXPECT_EQ(node->object(), field) << node->object()->metaObject()->className();
        EXPECT_FALSE(node->text(QAccessible::Name).isEmpty());
        EXPECT_TRUE(node->state().focused);
        // Its inner parts that share the focus share the name too.
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface *part = node->child(i);
            // A child interface may be null, and parts without focus are not announced, so only
            // focused ones need the field's name.
            if (part && part->state().focused) {
                EXPECT_EQ(part->text(QAccessible::Name).toStdString(),
                          node->text(QAccessible::Name).toStdString());
            }
        }
        EXPECT_TRUE(unnamedActionableControls(&window).isEmpty())
            << unnamedActionableControls(&window).join(u'\n').toStdString();
    }
}

// Five looks for each of the three SupportScreens tests give fifteen runs. The narrow ones put the
// label check of the account tab under the most pressure.
INSTANTIATE_TEST_SUITE_P(
    Variants, SupportScreens,
    ::testing::Values(Variant{"light-wide", Brightness::light, "en", {1280, 800}},
                      Variant{"dark-wide", Brightness::dark, "en", {1280, 800}},
                      Variant{"fa-wide", Brightness::light, "fa", {1280, 800}},
                      Variant{"light-narrow", Brightness::light, "en", {400, 760}},
                      Variant{"dark-fa-narrow", Brightness::dark, "fa", {400, 760}}),
    [](const auto &info) {
        // GoogleTest does not accept hyphens in a parameter name, so "light-wide" becomes
        // "light_wide" here, while the screenshot's file name keeps the hyphen.
        QString name = QString::fromLatin1(info.param.name);
        return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

} // namespace
} // namespace tw::test
