// The navigator and its page routes: results, the route by view mode, the
// durations, the slide with its drift and edge shadow (mirrored right to
// left), input during transitions, back requests and focus.

#include "widgets_test_support.h"

#include "base/process_wide.h"
#include "models/app_state.h"
#include "widgets/base_navigator.h"
#include "widgets/kit_accessibility.h"
#include "widgets/page_route.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace tw {
namespace {

using namespace std::chrono_literals;

// Exercises the navigator at two levels: whole windows, where pages are pushed and popped and the
// tests look at results, routes, focus and visibility, and the page transition alone, driven by
// hand-made animators. Time comes from a manual clock where durations matter; elsewhere reduced
// motion makes transitions end at once and a flush of events settles focus and removal. Pages
// built here carry a button whose object name is its text, so that tests can find it again through
// the window. The reduced motion variable is process-wide, so each test that sets it unsets it at
// its end.
QWidget *pageWithButton(const QString &text) {
    auto *page = new QWidget;
    auto *button = new QPushButton(text, page);
    button->setObjectName(text);
    button->move(20, 20);
    return page;
}

TEST(NavigatorTest, PushCompletesWithThePoppedValueOrNone) {
    test::NavigatorWindow window;
    window.navigator->setInitialPage(new QLabel("home"));
    ManualAnimationClock clock;
    // Two optionals are nested once the result is in: the outer one says that the push has
    // completed, the inner one whether a value came with it.
    test::Pending<std::optional<int>> first;
    first.start(window.navigator->push<int>(std::make_unique<CommonRoute>(new QLabel("a"))));
    // 600 ms is past the 500 ms entry, so the pop starts from a page at rest.
    clock.advance(600);
    window.navigator->pop(42);
    EXPECT_TRUE(first.done); // the value arrives as the page starts to leave
    EXPECT_EQ(first.value, std::optional<std::optional<int>>(42));
    // Only after the 250 ms exit does the route leave the list, well after its result was
    // delivered.
    clock.advance(300);
    EXPECT_EQ(window.navigator->routes().size(), 1);

    test::Pending<std::optional<int>> second;
    second.start(
        window.navigator->push<int>(std::make_unique<CommonDesktopRoute>(new QLabel("b"))));
    clock.advance(250);
    window.navigator->pop();
    EXPECT_EQ(second.value, test::completedWithNone<int>());
    // A value of another type also gives none.
    test::Pending<std::optional<int>> third;
    third.start(window.navigator->push<int>(std::make_unique<CommonDesktopRoute>(new QLabel("c"))));
    // The clock has not moved since the push, so this pop also comes while the page is still
    // entering. The text does not fit the int the push asked for.
    window.navigator->pop(QString("text"));
    EXPECT_EQ(third.value, test::completedWithNone<int>());
}

TEST(NavigatorTest, APopWithNothingToPopIsIgnored) {
    test::NavigatorWindow window;
    window.navigator->setInitialPage(new QLabel("home"));
    EXPECT_FALSE(window.navigator->canPop());
    // The initial page is not up for popping, even with a value supplied.
    window.navigator->pop(1);
    EXPECT_EQ(window.navigator->routes().size(), 1);
    // False tells the caller that the back request closed nothing here.
    EXPECT_FALSE(window.navigator->handleBackRequest());
}

TEST(NavigatorTest, TheViewModeAtTheCallChoosesTheRoute) {
    // 600 is the widest width that still gets the mobile route; one pixel more, below, gets the
    // desktop one.
    test::NavigatorWindow window({600, 400});
    QLabel page("p");
    EXPECT_NE(dynamic_cast<CommonRoute *>(BaseNavigator::routeFor(window.navigator, &page).get()),
              nullptr);
    window.navigator->resize(601, 400);
    EXPECT_NE(
        dynamic_cast<CommonDesktopRoute *>(BaseNavigator::routeFor(window.navigator, &page).get()),
        nullptr);
    // The state layer's source wins over the width; a width that is not a
    // number counts as desktop.
    const ProcessWideInstance<ViewModeSource> modes(
        [] { return viewModeForWidth(std::numeric_limits<double>::quiet_NaN()); });
    // By its width alone this would be mobile, so the desktop route expected next shows that the
    // source is asked first.
    window.navigator->resize(300, 400);
    EXPECT_NE(
        dynamic_cast<CommonDesktopRoute *>(BaseNavigator::routeFor(window.navigator, &page).get()),
        nullptr);
    modes->follow([] { return ViewMode::mobile; });
    EXPECT_NE(dynamic_cast<CommonRoute *>(BaseNavigator::routeFor(window.navigator, &page).get()),
              nullptr);
    // Following nothing, the width decides again.
    modes->follow({});
    EXPECT_NE(dynamic_cast<CommonRoute *>(BaseNavigator::routeFor(window.navigator, &page).get()),
              nullptr);
    // The width is read afresh at each call: the same unfollowed source now leads to the desktop
    // route.
    window.navigator->resize(700, 400);
    EXPECT_NE(
        dynamic_cast<CommonDesktopRoute *>(BaseNavigator::routeFor(window.navigator, &page).get()),
        nullptr);
}

TEST(NavigatorTest, BaseNavigatorPushesOnTheNearestNavigator) {
    test::NavigatorWindow window;
    auto *outerPage = new QWidget;
    // The second navigator sits inside a page of the first, so a widget in it has both above it.
    auto *inner = new Navigator(outerPage);
    inner->resize(500, 400);
    window.navigator->setInitialPage(outerPage);
    auto *innerPage = new QLabel("inner", inner);
    inner->setInitialPage(innerPage);
    EXPECT_EQ(Navigator::of(innerPage), inner);
    // of() stops at the closest navigator; rootOf() goes on to the outermost.
    EXPECT_EQ(Navigator::rootOf(innerPage), window.navigator);
    test::Pending<std::optional<int>> pushed;
    pushed.start(BaseNavigator::push<int>(innerPage, new QLabel("pushed")));
    // The push from the inner page adds to the inner list and leaves the window's navigator with
    // its single route.
    EXPECT_EQ(inner->routes().size(), 2);
    EXPECT_EQ(window.navigator->routes().size(), 1);
    // Without a navigator the page is dropped and the result is none.
    QLabel orphan("alone");
    test::Pending<std::optional<int>> none;
    none.start(BaseNavigator::push<int>(&orphan, new QLabel("nowhere")));
    // Completed without any flush: a caller waiting for the result is not left hanging when there
    // is nowhere to push.
    EXPECT_TRUE(none.done);
    EXPECT_EQ(none.value, test::completedWithNone<int>());
}

// One route kind with its entry and exit durations in milliseconds. `make` is a factory because a
// push takes ownership of the route it is given.
struct Timing {
    const char *name;
    std::function<std::unique_ptr<Route>()> make;
    int in;
    int out;
};

TEST(NavigatorTest, RoutesTakeTheirDurations) {
    const QList<Timing> timings{
        {"CommonRoute", [] { return std::make_unique<CommonRoute>(new QLabel("x")); }, 500, 250},
        {"CommonDesktopRoute", [] { return std::make_unique<CommonDesktopRoute>(new QLabel("x")); },
         200, 200}};
    for (const Timing &timing : timings) {
        SCOPED_TRACE(timing.name);
        test::NavigatorWindow window;
        window.navigator->setInitialPage(new QLabel("home"));
        ManualAnimationClock clock;
        test::Pending<std::optional<int>> pushed;
        pushed.start(window.navigator->push<int>(timing.make()));
        Route *route = window.navigator->topRoute();
        // The status is sampled 10 ms before and 10 ms after each end. For CommonRoute that is 490
        // and 510 ms going in, 240 and 260 ms going out, which fixes the duration to within that
        // margin.
        clock.advance(timing.in - 10);
        EXPECT_EQ(route->animation()->status(), AnimationStatus::forward);
        clock.advance(20);
        EXPECT_EQ(route->animation()->status(), AnimationStatus::completed);
        window.navigator->pop();
        clock.advance(timing.out - 10);
        EXPECT_EQ(route->animation()->status(), AnimationStatus::reverse);
        // Past this point the route has left the navigator, so `route` must not be read any more.
        clock.advance(20);
        test::flushEvents();
        EXPECT_EQ(window.navigator->routes().size(), 1);
    }
}

TEST(NavigatorTest, OnlyAStandardSlideOverAStandardPageDriftsThePageBeneath) {
    test::NavigatorWindow window;
    auto *home = new QLabel("home");
    window.navigator->setInitialPage(home);
    // Taken while the initial page is on top; once something is pushed, topRoute() no longer gives
    // it.
    auto *base = qobject_cast<PageRoute *>(window.navigator->topRoute());
    ManualAnimationClock clock;
    test::Pending<std::optional<int>> desktop;
    desktop.start(
        window.navigator->push<int>(std::make_unique<CommonDesktopRoute>(new QLabel("d"))));
    // The desktop route does not move the page beneath, so that page gets no cover animation.
    EXPECT_EQ(base->coverAnimation(), nullptr);
    window.navigator->pop();
    clock.advance(300);
    test::Pending<std::optional<int>> slide;
    slide.start(window.navigator->push<int>(std::make_unique<CommonRoute>(new QLabel("s"))));
    // It is the very animation of the route above, not a copy, so both pages move in step, also
    // when the run is reversed.
    EXPECT_EQ(base->coverAnimation(), window.navigator->topRoute()->animation());
    window.navigator->pop();
    clock.advance(300);
    test::flushEvents();
    // The animation belongs to a route that has gone, so the page beneath has to have let go of
    // it.
    EXPECT_EQ(base->coverAnimation(), nullptr);
}

TEST(PageTransitionTest, SlidesFromTheEndEdgeAndMirrorsInRightToLeft) {
    ManualAnimationClock clock;
    // The transition reads the current value of its two animators: `primary` moves the page
    // itself, `cover` the page while another slides over it.
    ValueAnimator primary(500ms, 250ms);
    ValueAnimator cover(500ms, 250ms);
    CommonPageTransition transition(&primary, &cover,
                                    ColorScheme::fromSeed(QColor(0xFF8B4513), Brightness::light));
    EXPECT_DOUBLE_EQ(transition.primaryOffset(Qt::LeftToRight), 1.0); // one width to the right
    EXPECT_DOUBLE_EQ(transition.primaryOffset(Qt::RightToLeft), -1.0);
    primary.forward();
    clock.advance(250);
    // Offsets count in page widths. Halfway through the 500 ms the offset is one minus the eased
    // progress, and right to left differs in sign alone.
    const double expected = 1.0 - curves::pageEnter().valueForProgress(primary.value());
    EXPECT_NEAR(transition.primaryOffset(Qt::LeftToRight), expected, 1e-9);
    EXPECT_NEAR(transition.primaryOffset(Qt::RightToLeft), -expected, 1e-9);
    clock.advance(300);
    EXPECT_DOUBLE_EQ(transition.primaryOffset(Qt::LeftToRight), 0.0);
    // The page beneath drifts a third of its width towards the start edge.
    cover.setValue(1.0);
    EXPECT_DOUBLE_EQ(transition.secondaryOffset(Qt::LeftToRight), -0.3333333333333333);
    EXPECT_DOUBLE_EQ(transition.secondaryOffset(Qt::RightToLeft), 0.3333333333333333);
}

TEST(PageTransitionTest, AReversalMidRunKeepsTheForwardCurve) {
    ManualAnimationClock clock;
    ValueAnimator primary(500ms, 250ms);
    CommonPageTransition transition(&primary, nullptr, ColorScheme());
    primary.forward();
    clock.advance(200);
    primary.reverse();
    clock.advance(50);
    // 200 of 500 ms leads to about 0.4. The way back from there takes 0.4 of 250 ms, that is 100
    // ms, so after 50 ms the value is near 0.2. It is still eased by the entry curve, so the page
    // does not jump where it turns.
    const double t = primary.value();
    EXPECT_NEAR(transition.primaryOffset(Qt::LeftToRight),
                1.0 - curves::pageEnter().valueForProgress(t), 1e-9);
    clock.advance(500); // back at 0: the next run starts afresh
    primary.setValue(1.0);
    primary.reverse();
    // 100 of 250 ms down from 1 leaves about 0.6, now eased by the reverse curve because this run
    // began at the end.
    clock.advance(100);
    EXPECT_NEAR(transition.primaryOffset(Qt::LeftToRight),
                1.0 - curves::easeInOut().valueForProgress(primary.value()), 1e-9);
}

TEST(PageTransitionTest, TheShadowSwitchesOnAtHalfItsCurve) {
    ValueAnimator primary(500ms, 250ms);
    CommonPageTransition transition(&primary, nullptr, ColorScheme());
    const QEasingCurve shadow = curves::pageCoverForward();
    double below = 0;
    double above = 1;
    // Walks the curve in steps of 0.001 to bracket its crossing of one half: `below` ends as the
    // last step under it and `above` as the first at or over it. The threshold applies to the
    // eased value, not to the progress itself.
    for (double t = 0.0; t <= 1.0; t += 0.001) {
        if (shadow.valueForProgress(t) < 0.5)
            below = t;
        else {
            above = t;
            break;
        }
    }
    primary.setValue(below);
    EXPECT_FALSE(transition.shadowVisible());
    primary.setValue(above);
    EXPECT_TRUE(transition.shadowVisible());
    // The shadow stays on when the slide has ended; it does not go off again with the motion.
    primary.setValue(1.0);
    EXPECT_TRUE(transition.shadowVisible());
}

TEST(PageTransitionTest, NewAnimationObjectsRebuildTheCurvesTheSameOnesKeepThem) {
    ValueAnimator a(500ms, 250ms);
    ValueAnimator b(500ms, 250ms);
    ValueAnimator c(500ms, 250ms);
    CommonPageTransition transition(&a, &b, ColorScheme());
    // update() tells whether the curves were rebuilt. The objects' identity counts, not their
    // settings: all three animators have the same durations. The later calls change the cover
    // alone and then the primary alone, with equal colours throughout.
    EXPECT_FALSE(transition.update(&a, &b, ColorScheme()));
    EXPECT_TRUE(transition.update(&a, &c, ColorScheme()));
    EXPECT_TRUE(transition.update(&c, &c, ColorScheme()));
}

TEST(PageTransitionTest, TheEdgeShadowIsThreePercentWideOnTheLeadingSide) {
    ColorScheme scheme = ColorScheme::fromSeed(QColor(0xFF8B4513), Brightness::light);
    ValueAnimator primary(500ms, 250ms);
    CommonPageTransition transition(&primary, nullptr, scheme);
    const QList<QColor> colors = transition.shadowColors();
    ASSERT_EQ(colors.size(), 2);
    EXPECT_NEAR(colors[0].alphaF(), 0.06, 0.002);
    // rgb() leaves the alpha out, so this compares the hue with the scheme while the line above
    // checks the opacity.
    EXPECT_EQ(colors[0].rgb(), scheme.inverseSurface.rgb());
    EXPECT_EQ(colors[1], QColor(0, 0, 0, 0));

    const QRectF box(100, 0, 1000, 700);
    const QList<EdgeShadowColumn> ltr = edgeShadowColumns(box, Qt::LeftToRight, colors);
    // Three percent of the width of 1000 is 30, in columns one unit wide.
    ASSERT_EQ(ltr.size(), 30);
    for (const EdgeShadowColumn &column : ltr) {
        // Left to right, the whole shadow lies outside the box, at or left of its edge at x = 100.
        EXPECT_LE(column.rect.right(), box.left());
        EXPECT_DOUBLE_EQ(column.rect.width(), 1.0);
        EXPECT_DOUBLE_EQ(column.rect.height(), 700.0);
    }
    EXPECT_NEAR(ltr.first().color.alphaF(), 0.06, 0.002);
    EXPECT_LT(ltr.last().color.alphaF(), ltr.first().color.alphaF());
    const QList<EdgeShadowColumn> rtl = edgeShadowColumns(box, Qt::RightToLeft, colors);
    ASSERT_EQ(rtl.size(), 30);
    // Mirrored, the columns start at the right edge, x = 1100, with one unit of slack allowed.
    for (const EdgeShadowColumn &column : rtl)
        EXPECT_GE(column.rect.left(), box.right() - 1);
    // Three percent of nothing is no column at all, so an empty box draws no shadow.
    EXPECT_TRUE(edgeShadowColumns(QRectF(0, 0, 0, 700), Qt::LeftToRight, colors).isEmpty());
}

// The slide copies a picture of the shadow instead of filling its columns;
// the copy must land on the same pixels wherever the box lies between them
// (at a ratio of one and a half a column's edge may round to the next device
// pixel, where two neighbouring columns differ by a step or two of a channel).
TEST(PageTransitionTest, TheEdgeShadowsPictureLandsWhereItsColumnsWouldBeFilled) {
    ColorScheme scheme = ColorScheme::fromSeed(QColor(0xFF8B4513), Brightness::dark);
    ValueAnimator primary(500ms, 250ms);
    const QList<QColor> colors = CommonPageTransition(&primary, nullptr, scheme).shadowColors();
    // One picture serves all 36 combinations of ratio, direction and position, so it also has to
    // notice when the ratio or direction it was made for has changed.
    EdgeShadowPicture picture;
    for (const qreal ratio : {1.0, 1.5, 2.0})
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft})
            for (const double left : {0.0, 217.0, 217.25, 217.5, 480.75, -130.4}) {
                SCOPED_TRACE(QStringLiteral("ratio %1, %2, left %3")
                                 .arg(ratio)
                                 .arg(direction == Qt::LeftToRight ? "ltr" : "rtl")
                                 .arg(left)
                                 .toStdString());
                const QRectF box(left, 0, 400, 300);
                // The image is made in device pixels and then given its ratio, so both painters
                // work in the same logical units: 800 by 300 at a ratio of 1.5 is 1200 by 450
                // pixels. The opaque fill gives the translucent shadow something to blend with.
                auto canvas = [ratio] {
                    QImage image(QSize(800, 300) * ratio, QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(ratio);
                    image.fill(QColor(0x20, 0x80, 0x40));
                    return image;
                };
                QImage filled = canvas();
                {
                    // The inner scope ends the painter before the image is used again; a QImage
                    // should not be read while a painter is active on it.
                    QPainter painter(&filled);
                    for (const EdgeShadowColumn &column : edgeShadowColumns(box, direction, colors))
                        painter.fillRect(column.rect, column.color);
                }
                QImage copied = canvas();
                {
                    QPainter painter(&copied);
                    picture.draw(painter, box, direction, colors, ratio);
                }
                // At 1.5 a column is one and a half device pixels wide, so neighbouring columns
                // start at different places within a pixel. At 1 and 2 the columns span whole
                // numbers of pixels and the images must match exactly.
                if (ratio == 1.5)
                    EXPECT_LE(test::largestDifference(copied, filled), 2);
                else
                    EXPECT_EQ(copied, filled);
            }
}

TEST(NavigatorTest, PagesTakeNoInputWhileTheirTransitionRuns) {
    test::NavigatorWindow window;
    window.navigator->setInitialPage(pageWithButton("home"));
    ManualAnimationClock clock;
    auto *page = pageWithButton("next");
    test::Pending<std::optional<int>> pushed;
    pushed.start(window.navigator->push<int>(std::make_unique<CommonRoute>(page)));
    // 100 of 500 ms, so the entry is well under way.
    clock.advance(100);
    EXPECT_FALSE(page->isVisible()); // a snapshot shows instead
    auto *homeButton = window.window->findChild<QPushButton *>("home");
    EXPECT_FALSE(homeButton->hasFocus());
    // 600 ms in all, past the end: the real page takes the place of its snapshot.
    clock.advance(500);
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(homeButton->isVisible()); // covered by an opaque page
}

TEST(NavigatorTest, BackRequestsCloseTheTopRouteAndFocusReturnsToTheOpener) {
    test::NavigatorWindow window;
    window.navigator->setInitialPage(pageWithButton("home"));
    auto *opener = window.window->findChild<QPushButton *>("home");
    window.window->activateWindow();
    opener->setFocus();
    // Without this the focus checks at the end of each round would say nothing about a return.
    ASSERT_TRUE(opener->hasFocus());
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    struct Key {
        const char *name;
        std::function<void(QWidget *)> send;
    };
    const QList<Key> keys{
        {"Esc", [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"Alt+Left", [](QWidget *w) { QTest::keyClick(w, Qt::Key_Left, Qt::AltModifier); }},
        {"mouse back",
         [](QWidget *w) {
             // Only the press is sent, so the request has to act on it without waiting for a
             // release. A push button ignores the back button, and Qt then offers the event to its
             // parents.
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5),
                               w->mapToGlobal(QPointF(5, 5)), Qt::BackButton, Qt::BackButton,
                               Qt::NoModifier);
             QApplication::sendEvent(w, &press);
         }},
    };
    for (const Key &key : keys) {
        SCOPED_TRACE(key.name);
        test::Pending<std::optional<int>> pushed;
        pushed.start(
            window.navigator->push<int>(std::make_unique<CommonRoute>(pageWithButton("next"))));
        test::flushEvents();
        auto *next = window.window->findChild<QPushButton *>("next");
        ASSERT_NE(next, nullptr);
        EXPECT_TRUE(next->hasFocus()); // the arrived page takes the focus
        // The key goes to the button on the page, not to the navigator, as it would with a user's
        // focus there; the request has to find its way up.
        key.send(next);
        test::flushEvents();
        EXPECT_TRUE(pushed.done);
        // Going back completes the push without a value, the same as a pop() with no argument.
        EXPECT_EQ(pushed.value, test::completedWithNone<int>());
        EXPECT_EQ(window.navigator->routes().size(), 1);
        EXPECT_TRUE(opener->hasFocus());
    }
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

// A form's page names its first field: the keyboard starts there, not on the
// frame's back button, and a page that names nothing starts on its first
// control.
TEST(NavigatorTest, AnArrivingPageGivesTheKeyboardToTheControlItNames) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    test::NavigatorWindow window;
    window.navigator->setInitialPage(pageWithButton("home"));
    window.window->activateWindow();
    for (const bool named : {true, false}) {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *back = new QPushButton("Back");
        auto *email = new QLineEdit;
        // Back comes first in the layout and was made first, so it is where the focus goes when
        // the page names nothing; the email field can get it only by being named.
        column->addWidget(back);
        column->addWidget(email);
        if (named)
            setInitialFocus(email);
        test::Pending<std::optional<int>> pushed;
        pushed.start(window.navigator->push<int>(std::make_unique<CommonRoute>(page)));
        test::flushEvents();
        // The two controls have different types, and the cast gives the conditional expression a
        // common one.
        EXPECT_EQ(QApplication::focusWidget(), named ? static_cast<QWidget *>(email) : back)
            << named;
        window.navigator->pop();
        test::flushEvents();
    }
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

// A page that locks the field the focus was in while a route covered it (the
// sign-in page's automatic sign-in under the start-up's update offer) names
// where the focus goes back: when the route closes it lands there, not in
// the field the route was opened from.
TEST(NavigatorTest, FocusMovedUnderACoveringRouteIsWhereItReturns) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    test::NavigatorWindow window;
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *email = new QLineEdit;
    auto *signIn = new QPushButton("Sign in");
    column->addWidget(email);
    column->addWidget(signIn);
    window.navigator->setInitialPage(page);
    window.window->activateWindow();
    email->setFocus();
    ASSERT_TRUE(email->hasFocus());
    // With the page uncovered, this is the control that really has the focus.
    EXPECT_EQ(Navigator::focusWithin(page), email);

    test::Pending<std::optional<int>> shown;
    shown.start(
        window.navigator->push<int>(std::make_unique<CommonRoute>(pageWithButton("offer"))));
    test::flushEvents();
    ASSERT_TRUE(window.window->findChild<QPushButton *>("offer")->hasFocus());
    // While covered, the page has no focus of its own, and focusWithin() answers with the control
    // it will return to.
    EXPECT_EQ(Navigator::focusWithin(page), email); // it comes back there

    // Under a covering route this changes the remembered control alone; the keyboard must not be
    // pulled out of the page on top.
    Navigator::moveFocusTo(signIn);
    EXPECT_TRUE(window.window->findChild<QPushButton *>("offer")->hasFocus()); // the route keeps it
    EXPECT_EQ(Navigator::focusWithin(page), signIn);
    // Disabling takes a field out of consideration for the focus. Enabled again, the email field
    // could receive it, so the focus landing on the sign-in button below is due to the move and
    // not to the field being locked.
    email->setEnabled(false);
    email->setEnabled(true); // unlocked before the route closes
    window.navigator->pop();
    test::flushEvents();
    EXPECT_TRUE(signIn->hasFocus());

    // Uncovered, the control takes the focus at once.
    Navigator::moveFocusTo(email);
    EXPECT_TRUE(email->hasFocus());
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

// On a page with nothing to focus the navigator keeps the keyboard: a screen
// reader hears the name of the page on top, not an unnamed object.
TEST(NavigatorTest, HoldingTheFocusItIsNamedAfterThePageOnTop) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    // Qt keeps the accessible interface it makes for an object, so the kit's own have to be in
    // place before the navigator's is first asked for.
    installKitAccessibility();
    test::NavigatorWindow window;
    window.navigator->setInitialPage(pageWithButton("home"));
    window.window->activateWindow();
    // A plain label accepts no focus, which leaves the navigator itself to hold the keyboard.
    auto *notice = new QLabel(QStringLiteral("Nothing to press here"));
    notice->setAccessibleName(QStringLiteral("Notice"));
    test::Pending<std::optional<int>> shown;
    shown.start(window.navigator->push<int>(std::make_unique<CommonRoute>(notice)));
    test::flushEvents();
    EXPECT_TRUE(window.navigator->hasFocus());
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(window.navigator);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Notice"));
    // The node fetched earlier is asked again, with no new push in between: the name is looked up
    // at each query and not stored when the page arrives.
    notice->setAccessibleName(QStringLiteral("Avis")); // a language switch
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Avis"));
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

} // namespace
} // namespace tw
