// The popup box and menu: placement (below the target, above it without
// room, pinned when too large), the grow-in,
// the barrier, rows closing before their action runs, the look of the rows,
// relayout on a new anchor, and the keyboard.

#include "widgets_test_support.h"

#include "widgets/buttons.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/list_section.h"
#include "widgets/popup.h"
#include "widgets/popup_menu.h"
#include "widgets/theme.h"

#include <gtest/gtest.h>

#include <QTest>

namespace tw {
namespace {

struct PositionCase {
    const char *name;
    QSize popup;
    QRect target;    // left to right
    QPoint expected; // left to right
    bool above;
};

// Below the target (the button stays in sight), end edges in line; above it
// when only there it fits; pinned when it fits on neither side.
const QList<PositionCase> &positionCases() {
    static const QList<PositionCase> cases{
        {"below, end edges in line", {200, 100}, {300, 100, 40, 40}, {140, 140}, false},
        {"just fits below", {200, 100}, {300, 444, 40, 40}, {140, 484}, false},
        {"no room below: above", {200, 100}, {700, 520, 40, 40}, {540, 420}, true},
        {"at the end edge: 16 from it", {200, 100}, {760, 100, 40, 40}, {584, 140}, false},
        {"wider than the room before the target", {200, 100}, {0, 0, 40, 40}, {0, 40}, false},
        {"fits on neither side: kept inside", {200, 300}, {300, 250, 40, 40}, {140, 284}, false},
        {"larger than the area: pinned", {790, 590}, {700, 300, 40, 40}, {0, 0}, false},
    };
    return cases;
}

TEST(PopupPositionTest, OpensBelowItsTargetOrAboveWithoutRoom) {
    const QSize area(800, 600);
    for (const PositionCase &c : positionCases()) {
        EXPECT_EQ(popupPosition(area, c.popup, c.target), c.expected) << c.name;
        EXPECT_EQ(popupOpensAbove(area, c.popup, c.target), c.above) << c.name;
        // Never over its own target, unless it cannot help it.
        if (c.popup.height() < 250) {
            EXPECT_FALSE(QRect(c.expected, c.popup).intersects(c.target)) << c.name;
        }
    }
}

TEST(PopupPositionTest, RightToLeftIsTheMirrorImage) {
    const QSize area(800, 600);
    // Mirroring the target mirrors the popup: its left edge in line with
    // the target's, 16 from the left edge, never beyond the right one.
    for (const PositionCase &c : positionCases()) {
        if (c.popup.width() > area.width() - 16)
            continue;
        const QRect target(area.width() - c.target.right() - 1, c.target.y(), c.target.width(),
                           c.target.height());
        const QPoint expected(area.width() - c.expected.x() - c.popup.width(), c.expected.y());
        EXPECT_EQ(popupPosition(area, c.popup, target, Qt::RightToLeft), expected) << c.name;
    }
    EXPECT_EQ(popupPosition(area, {790, 590}, {60, 300, 40, 40}, Qt::RightToLeft), QPoint(10, 0));
}

TEST(PopupLookTest, GrowsInFromFaintSmallAndRaised) {
    const CommonPopupRoute::Look start = CommonPopupRoute::lookAt(0);
    EXPECT_DOUBLE_EQ(start.opacity, 0.1);
    EXPECT_DOUBLE_EQ(start.scale, 0.8);
    EXPECT_DOUBLE_EQ(start.shiftY, -10);
    const CommonPopupRoute::Look end = CommonPopupRoute::lookAt(1);
    EXPECT_DOUBLE_EQ(end.opacity, 1);
    EXPECT_DOUBLE_EQ(end.scale, 1);
    EXPECT_DOUBLE_EQ(end.shiftY, 0);
    // Eased in: slow at first.
    EXPECT_LT(CommonPopupRoute::lookAt(0.5).opacity, 0.1 + 0.9 * 0.5);
}

// A popup of a fixed size, for placement.
class FixedPopup : public QWidget {
public:
    QSize sizeHint() const override { return {200, 100}; }
};

// A popup sized by setFixedSize alone (no layout, no size hint).
class FixedSizePopup : public QWidget {
public:
    FixedSizePopup() { setFixedSize(220, 120); }
};

struct PopupFixture : ::testing::Test {
    PopupFixture() {
        page = new QWidget;
        target = new IconButton("more_vert", "More");
        box = new CommonPopupBox(
            target,
            [this] {
                if (menu)
                    return static_cast<QWidget *>(new CommonPopupMenu(items));
                if (fixedSize)
                    return static_cast<QWidget *>(new FixedSizePopup);
                return static_cast<QWidget *>(new FixedPopup);
            },
            page);
        window.navigator->setInitialPage(page);
        test::flushEvents();
    }
    CommonPopupRoute *route() const {
        return qobject_cast<CommonPopupRoute *>(window.navigator->topRoute());
    }
    CommonPopupMenu *openMenu() {
        menu = true;
        box->pop();
        test::flushEvents();
        return route() ? qobject_cast<CommonPopupMenu *>(route()->content()) : nullptr;
    }

    test::NavigatorWindow window;
    QWidget *page;
    IconButton *target;
    CommonPopupBox *box;
    bool menu = false;
    bool fixedSize = false;
    QList<ActionItemData> items;
};

TEST_F(PopupFixture, OpensBesideTheTargetAndGrowsInOver150Ms) {
    ManualAnimationClock clock;
    box->setGeometry(300, 100, 40, 40);
    box->pop();
    test::flushEvents();
    ASSERT_NE(route(), nullptr);
    EXPECT_EQ(box->targetOffset(), QPoint(300, 100));
    // Just below the button, right edges in line.
    EXPECT_EQ(route()->content()->geometry(), QRect(140, 140, 200, 100));
    EXPECT_FALSE(route()->opensAbove());
    EXPECT_EQ(route()->barrier().color.alpha(), 0); // invisible
    EXPECT_FALSE(route()->barrier().label.isEmpty());
    EXPECT_FALSE(route()->blurs());
    // While it grows in it shows a picture of itself; then the live popup.
    clock.advance(75);
    EXPECT_FALSE(route()->content()->isVisible());
    clock.advance(100);
    test::flushEvents();
    EXPECT_TRUE(route()->content()->isVisible());
    // Each opening has a barrier label of its own.
    const QString first = route()->barrier().label;
    window.navigator->pop();
    clock.advance(200);
    test::flushEvents();
    box->pop();
    test::flushEvents();
    clock.advance(200);
    ASSERT_NE(route(), nullptr);
    EXPECT_NE(route()->barrier().label, first);
}

TEST_F(PopupFixture, ANewAnchorLaysThePopupOutAgainTheSameOneDoesNot) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    box->setGeometry(100, 100, 40, 40);
    box->pop();
    test::flushEvents();
    ASSERT_NE(route(), nullptr);
    const int placed = route()->layoutCount();
    box->setTargetOffset(QPoint(100, 100));
    EXPECT_EQ(route()->layoutCount(), placed);
    box->setTargetOffset(QPoint(400, 200));
    EXPECT_EQ(route()->layoutCount(), placed + 1);
    EXPECT_EQ(route()->content()->geometry().topLeft(), QPoint(440 - 200, 240));
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST_F(PopupFixture, AFixedSizePopupIsPlacedByTheSameRule) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    fixedSize = true;
    box->setGeometry(700, 540, 40, 40);
    box->pop();
    test::flushEvents();
    ASSERT_NE(route(), nullptr);
    // No room below the button: just above it, right edges in line.
    EXPECT_EQ(route()->content()->geometry(), QRect(520, 420, 220, 120));
    EXPECT_TRUE(route()->opensAbove());
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST_F(PopupFixture, InRightToLeftItLinesUpWithTheTargetsLeftEdgeAndKeepsOnScreen) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    window.window->setLayoutDirection(Qt::RightToLeft);
    box->setGeometry(100, 300, 40, 40);
    box->pop();
    test::flushEvents();
    ASSERT_NE(route(), nullptr);
    // Below the button, left edges in line.
    EXPECT_EQ(route()->content()->geometry(), QRect(100, 340, 200, 100));
    window.navigator->pop();
    test::flushEvents();
    // At the left edge: kept 16 from it, not over the edge.
    box->setGeometry(0, 300, 40, 40);
    box->pop();
    test::flushEvents();
    ASSERT_NE(route(), nullptr);
    EXPECT_EQ(route()->content()->geometry().topLeft(), QPoint(16, 340));
    window.navigator->pop();
    test::flushEvents();
    // Near the bottom: above the button.
    box->setGeometry(100, 540, 40, 40);
    box->pop();
    test::flushEvents();
    ASSERT_NE(route(), nullptr);
    EXPECT_EQ(route()->content()->geometry(), QRect(100, 440, 200, 100));
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST_F(PopupFixture, BeforeItsFirstLayoutTheBoxUsesTheLastPosition) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    box->hide(); // never laid out: (0, 0) stands
    box->pop();
    test::flushEvents();
    ASSERT_NE(route(), nullptr);
    EXPECT_EQ(box->targetOffset(), QPoint(0, 0));
    EXPECT_EQ(route()->content()->geometry().topLeft().y(), box->height());
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST_F(PopupFixture, ABarrierTapClosesItAndRunsNothing) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    int runs = 0;
    items = {{std::nullopt, "Edit", [&runs] { ++runs; }, QString("edit"), std::nullopt}};
    ASSERT_NE(openMenu(), nullptr);
    QTest::mouseClick(route()->host(), Qt::LeftButton, {}, QPoint(5, 5));
    test::flushEvents();
    EXPECT_EQ(window.navigator->routes().size(), 1);
    EXPECT_EQ(runs, 0);
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST_F(PopupFixture, ARowClosesThePopupThenRunsItsAction) {
    ManualAnimationClock clock;
    bool closingWhenRun = false;
    items = {{std::nullopt, "Sync",
              [&] { closingWhenRun = route() == nullptr || route()->isPopping(); }, QString("sync"),
              std::nullopt}};
    CommonPopupMenu *popup = openMenu();
    ASSERT_NE(popup, nullptr);
    clock.advance(200);
    test::flushEvents();
    popup->rows()[0]->click();
    EXPECT_TRUE(closingWhenRun);
    clock.advance(200);
    test::flushEvents();
    EXPECT_EQ(window.navigator->routes().size(), 1);
}

TEST_F(PopupFixture, ADialogOpenedFromAPopupRowGivesTheFocusBackToTheTarget) {
    ManualAnimationClock clock;
    window.window->activateWindow();
    // A control before the target in the page's focus chain: where the focus
    // would land if the dialog did not know its way back.
    auto *first = new QPushButton("First", page);
    first->show();
    QWidget::setTabOrder(first, target);
    QPushButton *confirm = nullptr;
    items = {{std::nullopt, "Delete",
              [&] {
                  auto *dialog =
                      new AlertDialog("Delete?", nullptr, {confirm = new TextButton("OK")});
                  QObject::connect(confirm, &QAbstractButton::clicked, dialog,
                                   [dialog] { closeRoute(dialog, true); });
                  QCoro::Task<std::optional<std::any>> ignored =
                      window.navigator->pushRoute(std::make_unique<DialogRoute>(dialog));
              },
              QString("delete"), ActionType::danger}};
    // Tab from the first control onto the target, then open the popup.
    first->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(target->showsFocus());
    CommonPopupMenu *popup = openMenu();
    ASSERT_NE(popup, nullptr);
    clock.advance(200);
    test::flushEvents();
    popup->rows()[0]->click();
    clock.advance(200);
    test::flushEvents();
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(confirm->isVisible());
    confirm->click();
    clock.advance(200);
    test::flushEvents();
    EXPECT_EQ(window.navigator->routes().size(), 1);
    EXPECT_TRUE(target->hasFocus());
    // As it left: reached by the keyboard, so its ring shows again.
    EXPECT_TRUE(target->showsFocus());
}

TEST_F(PopupFixture, RowsShowIconsLabelsDangerAndDividers) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    items = {{std::nullopt, "Edit", [] {}, QString("edit"), std::nullopt},
             {24.0, "Sync", [] {}, QString("sync"), std::nullopt},
             {std::nullopt, "Export", [] {}, std::nullopt, std::nullopt},
             {std::nullopt, "Delete", [] {}, QString("delete"), ActionType::danger}};
    CommonPopupMenu *popup = openMenu();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->rows().size(), 4);
    EXPECT_EQ(popup->dividers().size(), 3);
    const ColorScheme &s = theme().colorScheme();
    EXPECT_EQ(popup->rows()[0]->iconSize(), 18);
    EXPECT_EQ(popup->rows()[1]->iconSize(), 24);
    EXPECT_EQ(popup->rows()[0]->contentColor(), s.onSurfaceVariant);
    EXPECT_EQ(popup->rows()[3]->contentColor(), s.error);
    EXPECT_EQ(popup->rows()[3]->accessibleName(), "Delete");
    // Insets 16, 14, 64, 14 around the row's content.
    const QFontMetrics metrics(theme().textTheme().bodyMedium.font);
    EXPECT_EQ(popup->rows()[2]->sizeHint().width(), 16 + metrics.horizontalAdvance("Export") + 64);
    // The card takes the widest row's width.
    int widest = 0;
    for (PopupMenuRow *row : popup->rows())
        widest = std::max(widest, row->sizeHint().width());
    EXPECT_EQ(popup->width(), widest);
    // One item: no divider.
    window.navigator->pop();
    test::flushEvents();
    items = {items[0]};
    EXPECT_TRUE(openMenu()->dividers().isEmpty());
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST_F(PopupFixture, ArrowsMoveBetweenRowsEnterActsEscDismisses) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    QStringList ran;
    items = {{std::nullopt, "Edit", [&] { ran << "edit"; }, std::nullopt, std::nullopt},
             {std::nullopt, "Sync", [&] { ran << "sync"; }, std::nullopt, std::nullopt}};
    window.window->activateWindow();
    CommonPopupMenu *popup = openMenu();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->rows()[0]->hasFocus());
    QTest::keyClick(popup->rows()[0], Qt::Key_Down);
    EXPECT_TRUE(popup->rows()[1]->hasFocus());
    QTest::keyClick(popup->rows()[1], Qt::Key_Return);
    test::flushEvents();
    EXPECT_EQ(ran, QStringList{"sync"});
    EXPECT_EQ(window.navigator->routes().size(), 1);
    openMenu();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    test::flushEvents();
    EXPECT_EQ(window.navigator->routes().size(), 1);
    EXPECT_EQ(ran, QStringList{"sync"});
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

} // namespace
} // namespace tw
