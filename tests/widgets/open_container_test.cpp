// The container transform: the fade schedule, opening and closing, an
// interrupted run, and the row while the page is open.

#include "widgets_test_support.h"

#include "widgets/curves.h"
#include "widgets/open_container.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace tw {
namespace {

using Status = AnimationStatus;

// Checks the container transform twice over: first the static schedule that turns a time, a status
// and an interrupted flag into opacities and progress, then a real row and page in a navigator
// window. The fixture builds the list page and keeps the close callback, which exists only once a
// page has been built. The run tests set up a manual clock before they click the row, step it by
// hand, and flush events before they look at the routes left or at the focus.
TEST(OpenContainerScheduleTest, OpeningAndClosingMirrorEachOther) {
    struct Case {
        double t;
        Status status;
        double open;
    };
    // Opening: invisible to 20 %, fading to 40 %, opaque after.
    // Closing (t runs 1 to 0): opaque down to 0.8, fading to 0.6, invisible after.
    const QList<Case> cases{
        {0.1, Status::forward, 0.0}, {0.2, Status::forward, 0.0}, {0.3, Status::forward, 0.5},
        {0.4, Status::forward, 1.0}, {0.9, Status::forward, 1.0}, {0.9, Status::reverse, 1.0},
        {0.8, Status::reverse, 1.0}, {0.7, Status::reverse, 0.5}, {0.6, Status::reverse, 0.0},
        {0.2, Status::reverse, 0.0},
    };
    // Both fades span 0.2 of the run: forward at 0.3 gives (0.3 - 0.2) / 0.2 = 0.5, and reverse at
    // 0.7 gives (0.7 - 0.6) / 0.2 = 0.5.
    for (const Case &c : cases) {
        const OpenContainerRoute::Frame frame = OpenContainerRoute::frameAt(c.t, c.status, false);
        EXPECT_NEAR(frame.openOpacity, c.open, 1e-9) << c.t << " " << int(c.status);
        // The closed side stays opaque in each case, so the page's opacity alone makes the fade.
        EXPECT_DOUBLE_EQ(frame.closedOpacity, 1.0);
    }
    // Progress: fast-out-slow-in forward, its flipped form in reverse.
    const QEasingCurve curve = curves::fastOutSlowIn();
    EXPECT_NEAR(OpenContainerRoute::frameAt(0.3, Status::forward, false).progress,
                curve.valueForProgress(0.3), 1e-9);
    // At 0.3 in reverse, 0.7 of the closing has passed, hence the curve is read at 0.7 and turned
    // over.
    EXPECT_NEAR(OpenContainerRoute::frameAt(0.3, Status::reverse, false).progress,
                1.0 - curve.valueForProgress(0.7), 1e-9);
    // Interrupted: the forward curve and schedule in reverse too.
    EXPECT_NEAR(OpenContainerRoute::frameAt(0.3, Status::reverse, true).progress,
                curve.valueForProgress(0.3), 1e-9);
    // Without the interrupted flag, reverse at 0.3 lies below 0.6 and would give 0: the half-faded
    // page would vanish at the turn.
    EXPECT_NEAR(OpenContainerRoute::frameAt(0.3, Status::reverse, true).openOpacity, 0.5, 1e-9);
}

struct ContainerFixture : ::testing::Test {
    ContainerFixture() {
        auto *list = new QWidget;
        auto *layout = new QVBoxLayout(list);
        layout->addWidget(new QLabel("above"));
        container = new OpenContainer(
            [](QWidget *parent, OpenContainer::OpenAction open) {
                auto *row = new QPushButton("General", parent);
                QObject::connect(row, &QPushButton::clicked, row, [open] { open(); });
                return row;
            },
            [this](QWidget *parent, OpenContainer::CloseAction close) {
                auto *page = new QPushButton("Back", parent);
                // The Back button is connected to nothing; tests close the page through this copy,
                // set when the builder runs.
                closeAction = close;
                return page;
            });
        layout->addWidget(container);
        below = new QPushButton("Below");
        layout->addWidget(below);
        layout->addStretch(1);
        window.navigator->setInitialPage(list);
        test::flushEvents();
    }
    // Null whenever the top route is of another kind, as before the row is clicked.
    OpenContainerRoute *route() const {
        return qobject_cast<OpenContainerRoute *>(window.navigator->topRoute());
    }

    test::NavigatorWindow window;
    OpenContainer *container;
    QPushButton *below;
    OpenContainer::CloseAction closeAction;
};

TEST_F(ContainerFixture, TheBoxGrowsFromTheRowAndTheRowKeepsItsPlaceUnseen) {
    ManualAnimationClock clock;
    auto *row = qobject_cast<QPushButton *>(container->closedView());
    // Measured before the click and in the navigator's coordinates, the same ones the route's
    // rectangles use.
    const QRect rowRect(row->mapTo(window.navigator, QPoint(0, 0)), row->size());
    row->click();
    OpenContainerRoute *r = route();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->beginRect(), QRectF(rowRect));
    EXPECT_EQ(r->endRect(), QRectF(window.navigator->rect()));
    EXPECT_EQ(container->hideable()->placeholderSize(), rowRect.size());
    EXPECT_EQ(r->currentRect(), QRectF(rowRect));
    clock.advance(150);
    const QRectF midway = r->currentRect();
    EXPECT_TRUE(midway.contains(QRectF(rowRect)));
    // Containing the row while covering less than the navigator shows the box between its two
    // ends.
    EXPECT_LT(midway.width() * midway.height(),
              double(window.navigator->width()) * window.navigator->height());
    // Together with the first step this makes 350, by which time the opening must have completed.
    clock.advance(200);
    ASSERT_EQ(r->animation()->status(), AnimationStatus::completed);
    // Open: the row keeps its size but is not drawn and takes no focus.
    EXPECT_FALSE(container->hideable()->placeholderSize().has_value());
    EXPECT_FALSE(container->hideable()->isChildVisible());
    EXPECT_FALSE(row->isVisible());
    // With the placeholder gone, the hidden row's own size hint is what holds its place in the
    // list.
    EXPECT_EQ(container->hideable()->sizeHint(), row->sizeHint());
    EXPECT_TRUE(r->openPage()->isVisible());

    closeAction(std::any(3));
    clock.advance(1); // the closing measures after this cycle
    EXPECT_TRUE(container->hideable()->placeholderSize().has_value());
    clock.advance(320);
    test::flushEvents();
    EXPECT_EQ(window.navigator->routes().size(), 1);
    EXPECT_TRUE(row->isVisible());
    EXPECT_FALSE(container->hideable()->placeholderSize().has_value());
}

TEST_F(ContainerFixture, EscOnThePageGivesTheFocusBackToTheRow) {
    ManualAnimationClock clock;
    window.window->activateWindow();
    auto *row = qobject_cast<QPushButton *>(container->closedView());
    // click() does not move the focus in Qt, so the row must be given it first to have something
    // to return to.
    row->setFocus(Qt::TabFocusReason);
    row->click();
    clock.advance(350);
    test::flushEvents();
    ASSERT_TRUE(route()->openPage()->isVisible());
    // Null unless the window is active, which is why the test activates it at the start.
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Escape);
    // A short step first, since the closing measures the row only after the current cycle; the
    // long one then plays the run.
    clock.advance(1);
    clock.advance(350);
    test::flushEvents();
    ASSERT_EQ(window.navigator->routes().size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), row);
    // Below follows the row in the focus chain, where Qt would move the focus when the focused row
    // is hidden.
    EXPECT_FALSE(below->hasFocus());
}

TEST_F(ContainerFixture, ClosingWhileOpeningRunsBackWithoutAJump) {
    ManualAnimationClock clock;
    qobject_cast<QPushButton *>(container->closedView())->click();
    OpenContainerRoute *r = route();
    clock.advance(100);
    const QRectF before = r->currentRect();
    EXPECT_FALSE(r->transitionWasInterrupted());
    closeAction({}); // turns the opening round
    EXPECT_TRUE(r->transitionWasInterrupted());
    clock.advance(1);
    const QRectF after = r->currentRect();
    // One unit of time passes between the two measurements, so the widths may differ slightly;
    // switching to the flipped curve at the turn could move the box much further.
    EXPECT_NEAR(after.width(), before.width(), before.width() * 0.05); // no jump
    clock.advance(400);
    test::flushEvents();
    EXPECT_EQ(window.navigator->routes().size(), 1);
    EXPECT_TRUE(container->closedView()->isVisible());
}

} // namespace
} // namespace tw
