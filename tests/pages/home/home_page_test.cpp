// The home page over a controller with a scripted engine: rail or bar by the
// width, the items and the selected one, choosing a page, the title, the
// label toggle, the keyboard, the loading overlay, the message offset and the
// home frame's outside loading flag; and its screenshots.

#include "pages/home/home_page.h"
#include "screen_look.h"

#include "../../controller/controller_fixture.h"
#include "../../controller/harness_screens.h"
#include "common/page_clock.h"
#include "l10n/app_localizations.h"
#include "l10n/message_lookup.h"
#include "l10n/run_time_keys.h"
#include "l10n/toolkit_locale.h"
#include "models/color_schemes.h"
#include "pages/home/home_navigation.h"
#include "pages/home/home_overlays.h"
#include "pages/home/home_page_view.h"
#include "providers/derived_states.h"
#include "widgets/buttons.h"
#include "widgets/icons.h"
#include "widgets/keep_stack.h"
#include "widgets/modal_route.h"
#include "widgets/motion.h"
#include "widgets/navigator.h"
#include "widgets/page_controller.h"
#include "widgets/scaffold.h"
#include "widgets/theme.h"
#include "widgets/transient_message.h"

#include "accessible_walk.h"
#include "fake_page_clock.h"
#include "process_wide_environment.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace tw {
namespace {

// Opens a real HomePage in a Navigator and a window over a controller harness without an engine,
// acts on it as a customer would, and checks what comes out. HomeFixture closes the loop: a page
// move the controller asks for goes to the PageController that the page was also given, so one
// click can be followed through the store, the controller and back to the page. Effects arrive
// through posted events, so an action is normally followed by flush() before the checks. Locale,
// theme and the reduced motion variable belong to the whole process, so tests that change them put
// them back.
const auto *const kHomePageTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::ProcessWideEnvironment<l10n::MessageLookup, ToolkitTranslations, Theme>);

// Holds the environment variable for one scope. Tests declare it before the fixture, so it is set
// while the page is built and, as locals die in reverse order, cleared only after the page has
// gone.
struct ReducedMotionOverride {
    explicit ReducedMotionOverride(bool) { qputenv("TIDEWELL_REDUCED_MOTION", "1"); }
    ~ReducedMotionOverride() { qunsetenv("TIDEWELL_REDUCED_MOTION"); }
};

// Handling one event can post another, such as a layout after a resize, so one round is not
// enough. Deferred deletions are sent by name because processEvents alone does not carry them out
// when no event loop is running.
void flush() {
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Members die in reverse order of declaration: the window goes first, with the navigator inside
// it, and then the clock, the page controller and the harness that the page was given. Several
// callbacks hold `this` or a member's address, so the fixture must stay where it was made.
struct HomeFixture {
    explicit HomeFixture(int width, bool check = false, int height = 800)
        : harness(test::HarnessOptions::withoutEngine()) {
        // The store keeps its own view width beside the window's real size, and the fixture sets
        // both. The store comes first, so the page is already built for this width.
        harness.store().viewWidth().set(width);
        // Stands in for the page moves of the real interface: the controller names an index and
        // whether to animate, and the same PageController serves both ways.
        harness.ui.movePage = [this](int index, bool animate) {
            if (animate)
                pages.animateTo(index);
            else
                pages.jumpTo(index);
        };
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        navigator = new Navigator(window.get());
        navigator->setGeometry(window->rect());
        // The offset callback appends, so `offsets.last()` is the offset in force and the earlier
        // entries are its history.
        page = new HomePage(context([this](const QPointF &offset) { offsets << offset; }), check);
        navigator->setInitialPage(page);
        // Shown and flushed here, so a test begins with a page that has been laid out and has
        // reported its first message offset.
        window->show();
        flush();
    }
    // The home page's context: the harness's, this fixture's page view and
    // clock, and `setOffset` for the message layer.
    ScreenContext context(std::function<void(const QPointF &)> setOffset = {}) {
        ScreenContext screens = test::screensOf(harness);
        // Contexts made by one fixture share this controller, so a second page built from the same
        // fixture starts where the first one stood.
        screens.shell.pages = &pages;
        screens.shell.setSafeMessageOffset = std::move(setOffset);
        // The clock is the fixture's own, whatever owner asks for it. A page made from this
        // context must therefore go before the fixture does.
        screens.makeClock = [this](QObject *) -> PageClock * { return &clock; };
        return screens;
    }
    QList<NavigationItem> items() {
        // Tests compare with the list the store derives, not with a fixed one, so a new navigation
        // item needs no change here.
        return harness.store().derived().currentNavigationsState().get().value;
    }
    void resize(int width, int height = 800) {
        // Both widths change together again, as in the constructor. The navigator is not in a
        // layout, so its geometry is set by hand too.
        harness.store().viewWidth().set(width);
        window->resize(width, height);
        navigator->setGeometry(window->rect());
        flush();
    }

    test::ControllerHarness harness;
    PageController pages;
    test::FakePageClock clock;
    std::unique_ptr<QWidget> window;
    Navigator *navigator;
    HomePage *page;
    QList<QPointF> offsets;
};

// 600 is the edge and belongs to the bar: 601 gives the rail, 600 the bar. Each pair of language
// and width gets a fresh fixture.
TEST(HomePageTest, RailAboveSixHundredPixelsBarAtOrBelow) {
    // In every language the app speaks, with its texts and its direction.
    for (const LocaleId &locale : supportedLocales())
        for (const int width : {1280, 601, 600, 400}) {
            SCOPED_TRACE(locale.textForm().toStdString() + " at " + std::to_string(width));
            // Applied before the fixture is made, so the page is built in this language and not
            // switched to it later.
            applyToolkitLocale(locale);
            HomeFixture f(width);
            EXPECT_EQ(f.page->layoutDirection(),
                      locale.language == QStringLiteral("fa") ? Qt::RightToLeft : Qt::LeftToRight);
            const bool wide = width > 600;
            EXPECT_EQ(f.page->navigation()->look(),
                      wide ? HomeNavigation::Look::rail : HomeNavigation::Look::bar);
            EXPECT_EQ(f.page->rail()->isVisible(), wide);
            EXPECT_EQ(f.page->bar()->isVisible(), !wide);
            const QList<NavigationItem> items = f.items();
            const QList<NavigationDestination *> shown = f.page->navigation()->destinations();
            // Ends the test on a mismatch, because the loop below uses one index for both lists.
            ASSERT_EQ(shown.size(), items.size());
            for (int i = 0; i < items.size(); ++i) {
                EXPECT_EQ(shown[i]->accessibleName(), pageTitle(items[i].label));
                // A page just opened stands on the first item, so only index 0 may be checked.
                EXPECT_EQ(shown[i]->isChecked(), i == 0);
            }
            // Icon and label sit inside each destination, clear of its focus
            // ring (the bar is lower than the rail).
            for (NavigationDestination *d : shown) {
                // The boxes are in the destination's own coordinates. Top to bottom the order must
                // be 2 px free, circle, label, 2 px free; a label that overlaps the circle or
                // touches the edge fails.
                const NavigationDestination::Boxes b = d->boxes();
                EXPECT_GE(b.circle.top(), 2);
                ASSERT_FALSE(b.label.isEmpty());
                EXPECT_GE(b.label.top(), b.circle.bottom());
                EXPECT_LE(b.label.bottom(), d->height() - 2) << d->height();
            }
            // The offset keeps messages clear of the navigation.
            ASSERT_FALSE(f.offsets.isEmpty());
            // The rail pushes messages sideways by its width, the bar lifts them by its height,
            // hence the minus. The x value is positive in Persian too.
            EXPECT_EQ(f.offsets.last(), wide ? QPointF(f.page->rail()->width(), 0)
                                             : QPointF(0, -f.page->bar()->height()));
        }
    applyToolkitLocale(LocaleId::fromString(QStringLiteral("en")));
    // The event is only posted here; flush() delivers it, so widgets that still exist hear of the
    // return to English before the next test.
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
    flush();
}

TEST(HomePageTest, ChoosingADestinationShowsItsPageAndTitle) {
    // Without motion the page change need not wait for the fixture's clock, which this test does
    // not advance.
    ReducedMotionOverride reduced(true);
    HomeFixture f(1280);
    const QList<NavigationItem> items = f.items();
    // Index 2 is used below, so a shorter list must stop the test here.
    ASSERT_GE(items.size(), 3);
    f.page->rail()->destinations()[2]->click();
    flush();
    // The checks follow the choice along its way: the label in the store, the controller's page,
    // the view's index, the key of the page kept in the stack, and last the title and the checked
    // destination.
    EXPECT_EQ(f.harness.store().currentPageLabel().get(), items[2].label);
    EXPECT_EQ(f.pages.page(), 2);
    EXPECT_EQ(f.page->pageView()->currentIndex(), 2);
    EXPECT_EQ(f.page->pageView()->stack()->currentKey(), HomePageView::keyOf(items[2]));
    EXPECT_EQ(f.page->frame()->title(), pageTitle(items[2].label));
    EXPECT_TRUE(f.page->rail()->destinations()[2]->isChecked());
    EXPECT_FALSE(f.page->rail()->destinations()[0]->isChecked());
}

TEST(HomePageTest, ALabelNoItemCarriesShowsTheFirstItemAndTitlesIt) {
    HomeFixture f(1280);
    const QList<NavigationItem> items = f.items();
    // A page of the tools list only (not on the rail).
    f.harness.store().currentPageLabel().set(PageLabel::requests);
    // The page answers the unknown label by writing to the store: after this the store holds the
    // first item's label and no longer `requests`. A check of the rail alone would not show that.
    flush();
    EXPECT_EQ(f.page->rail()->currentIndex(), 0);
    EXPECT_EQ(f.harness.store().currentPageLabel().get(), items[0].label);
    EXPECT_EQ(f.page->frame()->title(), pageTitle(items[0].label));
}

TEST(HomePageTest, TheMenuButtonFlipsAndStoresTheLabels) {
    HomeFixture f(1280);
    // The expected values are the opposite of whatever the setting starts as, so the test does not
    // depend on the default.
    const bool before = f.harness.store().config().appSetting.showLabel;
    EXPECT_EQ(f.page->rail()->showsLabels(), before);
    f.page->rail()->labelToggle()->click();
    flush();
    // Setting, rail and each single destination are checked apart, since a rail could report the
    // new state while a destination keeps the old one.
    EXPECT_EQ(f.harness.store().config().appSetting.showLabel, !before);
    EXPECT_EQ(f.page->rail()->showsLabels(), !before);
    for (NavigationDestination *d : f.page->rail()->destinations())
        EXPECT_EQ(d->showsLabel(), !before);
}

TEST(HomePageTest, CrossingTheWidthMovesTheNavigationAndTheOffset) {
    HomeFixture f(1280);
    // The clock is moved by hand before and after each resize, so that work tied to it has had its
    // time when the last offset is read.
    f.clock.advance(200);
    f.resize(400);
    f.clock.advance(200);
    flush();
    EXPECT_EQ(f.page->navigation()->look(), HomeNavigation::Look::bar);
    EXPECT_EQ(f.offsets.last(), QPointF(0, -HomeNavigation::kBarHeight));
    f.clock.advance(200);
    f.resize(1280);
    f.clock.advance(200);
    flush();
    // Coming back must report the rail's offset anew. Were it reported only once, the bar's lift
    // would still be the last entry.
    EXPECT_EQ(f.offsets.last(), QPointF(HomeNavigation::kRailWidth, 0));
}

TEST(HomePageTest, ArrowsMoveAlongTheRailAndTheBarEnterActs) {
    ReducedMotionOverride reduced(true);
    for (const int width : {1280, 400}) {
        SCOPED_TRACE(width);
        HomeFixture f(width);
        // A widget has the keyboard focus only in an active window, so without this hasFocus()
        // could stay false whatever the arrows do.
        f.window->activateWindow();
        const QList<NavigationDestination *> all = f.page->navigation()->destinations();
        all[0]->setFocus(Qt::TabFocusReason);
        // The rail runs downwards and the bar sideways, so the key that means "next" differs: Down
        // at 1280, Right at 400.
        const Qt::Key next = width > 600 ? Qt::Key_Down : Qt::Key_Right;
        QTest::keyClick(all[0], next);
        EXPECT_TRUE(all[1]->hasFocus());
        QTest::keyClick(all[1], next);
        EXPECT_TRUE(all[2]->hasFocus());
        QTest::keyClick(all[2], Qt::Key_Return);
        flush();
        EXPECT_EQ(f.pages.page(), 2);
        // Space on the destination already shown must change nothing: page 2 stays.
        QTest::keyClick(all[2], Qt::Key_Space);
        flush();
        EXPECT_EQ(f.pages.page(), 2);
    }
}

TEST(HomePageTest, TheOverlayIsThereFromTheFirstFrameWhenACheckComes) {
    HomeFixture f(1280);
    EXPECT_FALSE(f.page->overlay()->isVisible());
    HomePage checking(f.context(), true);
    // This page is never shown, so isVisible() would be false for anything in it. isVisibleTo()
    // asks whether the overlay would appear once the page does, which is what the first frame
    // depends on.
    EXPECT_TRUE(checking.overlay()->isVisibleTo(&checking));
}

TEST(LoadingOverlayTest, NothingBeneathTakesTheFocusAndTheVeilOrEscHidesIt) {
    QWidget host;
    host.resize(800, 600);
    auto *beneath = new QPushButton("beneath", &host);
    int taps = 0;
    // The overlay reports a tap through the callback, and the test counts the calls. Both widgets
    // are children of the host, which deletes them when it leaves the scope.
    auto *overlay = new LoadingOverlay([&taps] { ++taps; }, &host);
    host.show();
    beneath->setFocus();
    // The host's show() has already shown the overlay, and the button then took the focus. Hiding
    // and showing it again is what makes the overlay claim the focus from a widget that holds it.
    overlay->hide();
    overlay->show();
    flush();
    EXPECT_EQ(overlay->geometry(), host.rect());
    EXPECT_TRUE(overlay->hasFocus());
    // Tab would normally go on to the button beneath; the overlay has to keep it.
    QTest::keyClick(overlay, Qt::Key_Tab);
    EXPECT_TRUE(overlay->hasFocus());
    EXPECT_FALSE(overlay->accessibleName().isEmpty());
    // A click on the card does nothing; on the veil, or Esc, is the tap.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->card()->geometry().center());
    EXPECT_EQ(taps, 0);
    // A point in the corner, outside the card, so it lands on the veil. The count goes from 0 to 1
    // here and to 2 with Esc.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(taps, 1);
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_EQ(taps, 2);
}

// The dialog may be up when the customer switches the theme: its title
// takes the new scheme's error colour.
TEST(RetryDialogTest, ItsTitleFollowsAThemeSwitch) {
    // A copy of the scheme in force, put back at the end because the theme is shared by the whole
    // process.
    const ColorScheme before = theme().colorScheme();
    const QColor seed = QColor::fromRgba(ColorSchemes::kDefaultSeed);
    theme().setColorScheme(ColorScheme::fromSeed(seed, Brightness::light));
    // Built in the light scheme and never shown, so the new colour has to arrive through the theme
    // change itself and not through a first paint.
    RetryDialog dialog(1, 4);
    const ColorScheme dark = ColorScheme::fromSeed(seed, Brightness::dark);
    theme().setColorScheme(dark);
    QLabel *title = nullptr;
    // The title is picked out by its text, so the language must not change between building the
    // dialog and this search.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        if (label->text() == appLocalizations().loadingFailed())
            title = label;
    ASSERT_NE(title, nullptr);
    // A label draws plain text in its WindowText colour, so this is the colour the customer sees.
    EXPECT_EQ(title->palette().color(QPalette::WindowText), dark.error);
    theme().setColorScheme(before);
}

TEST(RetryDialogTest, EnterRetriesEscCancelsTheBarrierDoesNothing) {
    ReducedMotionOverride reduced(true);
    // One way of answering the dialog and the result it must give. An empty `answer` is different
    // from false: false is a refusal, empty means that no answer came.
    struct Case {
        const char *how;
        std::function<void(Navigator *navigator, RetryDialog *dialog)> act;
        std::optional<bool> answer; // none: still open
    };
    const Case cases[] = {
        {"Enter", [](Navigator *, RetryDialog *d) { QTest::keyClick(d, Qt::Key_Return); }, true},
        {"Esc",
         [](Navigator *, RetryDialog *) {
             // Sent to the focused widget, which is the Retry button, so the key has to find its
             // way from the button to the dialog as it would for a customer.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         },
         false},
        {"Cancel", [](Navigator *, RetryDialog *d) { d->cancelButton()->click(); }, false},
        {"barrier",
         [](QWidget *w, RetryDialog *) {
             // Looks up whatever lies on top at the window's corner and clicks that. A click sent
             // straight to the navigator would pass by the barrier.
             QTest::mouseClick(QApplication::widgetAt(w->mapToGlobal(QPoint(3, 3))), Qt::LeftButton,
                               {}, QPoint(3, 3));
         },
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        HomeFixture f(1280);
        f.window->activateWindow();
        std::optional<bool> answer;
        bool done = false;
        // A coroutine copies its parameters into its own frame, but captures would stay in the
        // lambda object. Page and results are therefore passed as pointers, and the locals they
        // point to must outlive the task.
        auto asking = [](HomePage *page, std::optional<bool> *out,
                         bool *finished) -> QCoro::Task<void> {
            QCoro::Task<bool> shown = RetryDialog::ask(page, 3, 3);
            out->emplace(co_await shown);
            *finished = true;
        };
        // The task runs until it waits for the answer and then returns here with the dialog on its
        // way. It is kept in a variable until the case is over.
        QCoro::Task<void> running = asking(f.page, &answer, &done);
        flush();
        auto *dialog = f.window->findChild<RetryDialog *>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), dialog->retryButton())
            << "Retry has the focus, not "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "nothing");
        c.act(f.navigator, dialog);
        flush();
        // For Enter, Esc and Cancel the coroutine must have finished. For the barrier `c.answer`
        // is empty, so `done` must still be false, and the dialog is then popped by hand before
        // the fixture goes.
        EXPECT_EQ(done, c.answer.has_value());
        if (c.answer)
            EXPECT_EQ(answer, c.answer);
        else
            f.navigator->pop();
        flush();
    }
}

// The rail is one surface from top to bottom: the scroll area inside it
// paints nothing of its own (it once left a band of another colour on top).
TEST(HomePageTest, TheRailIsOneColourFromTopToBottom) {
    HomeFixture f(1280);
    flush();
    const QImage rail = f.page->rail()->grab().toImage();
    // The reference pixel lies in the corner, near the rail's edge and away from icons and labels.
    // An image 800 px high is then compared at y 12, 200 and 797, which covers top, middle and
    // bottom.
    const QColor top = rail.pixelColor(2, 2);
    for (const int y : {12, rail.height() / 4, rail.height() - 3})
        EXPECT_EQ(rail.pixelColor(2, y), top) << "at y " << y;
}

TEST(HomePageTest, TheFramesLoadingBarTakesTheOutsideFlag) {
    HomeFixture f(1280);
    f.page->setOutsideLoading(true);
    // The flag must reach both the frame's state and the bar the customer sees. No flush() comes
    // between, so the change has to take effect within the call.
    EXPECT_TRUE(f.page->frame()->isLoading());
    EXPECT_TRUE(f.page->frame()->loadingBar()->isVisible());
    f.page->setOutsideLoading(false);
    EXPECT_FALSE(f.page->frame()->loadingBar()->isVisible());
}

TEST(HomePageTest, ASecondHomePageStartsOnTheControllersPage) {
    ReducedMotionOverride reduced(true);
    HomeFixture f(1280);
    f.page->rail()->destinations()[1]->click();
    flush();
    // Built from the same fixture, so it gets the same store and page controller, now on page 1.
    // It must take its start from them and not from index 0.
    auto *second = new HomePage(f.context(), false);
    f.navigator->setInitialPage(second);
    flush();
    // `f.page` still names the first page, so these checks go through `second`.
    EXPECT_EQ(second->pageView()->currentIndex(), 1);
    EXPECT_TRUE(second->rail()->destinations()[1]->isChecked());
}

TEST(HomePageTest, AScreenReaderOpensARailPageAndHearsOneSelected) {
    ReducedMotionOverride reduced(true);
    HomeFixture f(1280);
    const QList<NavigationItem> items = f.items();
    ASSERT_GE(items.size(), 3);
    const QList<NavigationDestination *> rail = f.page->rail()->destinations();
    // The first page was clicked once, so Qt made it the rail's Tab stop.
    f.window->activateWindow();
    rail[0]->setFocus(Qt::MouseFocusReason);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(rail[2]);
    // Either pointer may be null for a widget without accessibility support, and both are used
    // below.
    ASSERT_TRUE(node && node->actionInterface());
    const QStringList actions = node->actionInterface()->actionNames();
    ASSERT_FALSE(actions.isEmpty());
    // The action a screen reader offers first, whatever Qt calls it.
    node->actionInterface()->doAction(actions.first());
    flush();
    EXPECT_EQ(f.harness.store().currentPageLabel().get(), items[2].label);
    EXPECT_EQ(f.pages.page(), 2);
    int selected = 0;
    for (NavigationDestination *d : rail) {
        QAccessibleInterface *each = QAccessible::queryAccessibleInterface(d);
        // Counts the checked nodes as a screen reader sees them. The sum must be 1: 0 would mean
        // nothing is announced, 2 that the old page is still called selected.
        selected += each->state().checked ? 1 : 0;
    }
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(rail[2])->state().checked);

    // Tab comes into the rail on the page shown, not on the one last
    // clicked: Qt's exclusive buttons keep one Tab stop among them.
    for (int i = 0; i < rail.size(); ++i)
        EXPECT_EQ(bool(rail[i]->focusPolicy() & Qt::TabFocus), i == 2) << i;

    // The label toggle is named for what it does, not "More".
    IconButton *toggle = f.page->rail()->labelToggle();
    // Taken before the click, because the name must tell what the next press does: with labels
    // showing it offers to hide them, and after the click to show them.
    const bool shown = f.page->rail()->showsLabels();
    EXPECT_EQ(toggle->accessibleName(),
              shown ? appLocalizations().hideLabels() : appLocalizations().showLabels());
    toggle->click();
    flush();
    EXPECT_EQ(toggle->accessibleName(),
              shown ? appLocalizations().showLabels() : appLocalizations().hideLabels());
}

// Every control of the home frame that a screen reader can act on has a
// name, in every language offered.
TEST(HomePageTest, EveryActionableControlIsNamedInEveryLanguage) {
    // One page stays open through all the languages, so names set only once while it was built
    // would be noticed if they went missing on a switch.
    HomeFixture f(1280);
    for (const LocaleId &locale : supportedLocales()) {
        applyToolkitLocale(locale);
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
        flush();
        // Compared with an empty list instead of counting, so a failure prints the controls that
        // have no name.
        EXPECT_EQ(test::unnamedActionableControls(f.window.get()), QStringList())
            << locale.textForm().toStdString();
    }
    applyToolkitLocale(LocaleId::fromString(QStringLiteral("en")));
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
    flush();
}

// Screenshots for the eye (build/screenshots): rail with and without labels,
// bar, overlay, retry dialog, a message above the bar, a placeholder page, in
// light, dark and Persian.
TEST(HomePageScreenshots, Saved) {
    // Nothing is compared in this test; it writes pictures for a person to look at.
    ReducedMotionOverride reduced(true);
    theme().install(); // the app's style, as the real window has it
    const QString folder = test::binScreenshotFolder();
    // Saving an image does not create folders, so the whole path is made first and may exist
    // already.
    QDir().mkpath(folder);
    // Flushes before grabbing, so a pending layout is in the picture. The look's name ends the
    // file name, which keeps the looks from overwriting each other.
    const auto save = [&](QWidget *window, const QString &name) {
        flush();
        window->grab().save(folder + QStringLiteral("/home_") + name + QStringLiteral(".png"));
    };
    for (const test::ScreenLook &look : test::kScreenLooks) {
        // Comes before the fixtures, so each page is built in the look it is photographed in.
        test::applyScreenLook(look);
        const QString suffix = QString::fromLatin1(look.name);
        {
            HomeFixture f(1280);
            save(f.window.get(), QStringLiteral("rail_labels_") + suffix);
            f.page->rail()->labelToggle()->click();
            save(f.window.get(), QStringLiteral("rail_plain_") + suffix);
            f.page->rail()->labelToggle()->click();
        }
        {
            HomeFixture f(400);
            save(f.window.get(), QStringLiteral("bar_") + suffix);
            showTransientMessage(f.page->pageView(),
                                 {.text = QStringLiteral("在第1次重试后成功更新订阅配置"),
                                  .colour = QColor(0xFF2E7D32)});
            save(f.window.get(), QStringLiteral("message_") + suffix);
        }
        {
            HomeFixture f(1280, true);
            save(f.window.get(), QStringLiteral("overlay_") + suffix);
            // The overlay is put away by hand so that the next picture shows the retry dialog
            // alone over the page.
            f.page->overlay()->hide();
            QCoro::Task<bool> asking = RetryDialog::ask(f.page, 3, 3);
            flush();
            // Ends the backdrop's transition at once, so the picture does not catch it half way.
            for (Route *route : f.navigator->routes())
                if (auto *modal = qobject_cast<ModalRoute *>(route))
                    modal->finishBackdrop();
            save(f.window.get(), QStringLiteral("retry_") + suffix);
            // Closes the dialog while page and navigator still exist, so the waiting task is not
            // left behind when the block ends.
            f.navigator->pop();
            flush();
        }
    }
    test::resetScreenLook();
}

} // namespace
} // namespace tw
