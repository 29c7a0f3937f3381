// The popup box and menu: placement (pinned when too large), the grow-in,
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

TEST(PopupPositionTest, KeepsClearOfTheEdgesAndPinsWhatIsTooLarge) {
    const QSize area(800, 600);
    // The top-right corner at the anchor when it fits.
    EXPECT_EQ(popupPosition(area, {200, 100}, {300, 100}), QPoint(100, 100));
    // Near the bottom right: 16 from the right and bottom edges.
    EXPECT_EQ(popupPosition(area, {200, 100}, {748, 562}), QPoint(548, 484));
    EXPECT_EQ(popupPosition(area, {200, 100}, {790, 590}), QPoint(584, 484));
    // Wider than the room left of the anchor: at the left edge.
    EXPECT_EQ(popupPosition(area, {200, 100}, {120, 10}), QPoint(0, 10));
    // Wider or taller than the area less 16: pinned to the left and top edges.
    EXPECT_EQ(popupPosition(area, {790, 590}, {700, 300}), QPoint(0, 0));
}

TEST(PopupPositionTest, RightToLeftIsTheMirrorImage) {
    const QSize area(800, 600);
    const QSize popup(200, 100);
    struct Case {
        QPoint anchor;   // left to right
        QPoint expected; // left to right
    };
    const QList<Case> cases{
        {{300, 100}, {100, 100}},
        {{748, 562}, {548, 484}},
        {{790, 590}, {584, 484}},
        {{120, 10}, {0, 10}},
    };
    // Mirroring the anchor mirrors the popup: its top-left corner at the
    // anchor, 16 from the left edge, never beyond the right one.
    for (const Case &c : cases) {
        const QPoint anchor(area.width() - c.anchor.x(), c.anchor.y());
        const QPoint expected(area.width() - c.expected.x() - popup.width(), c.expected.y());
        EXPECT_EQ(popupPosition(area, popup, anchor, Qt::RightToLeft), expected) << c.anchor.x();
    }
    EXPECT_EQ(popupPosition(area, {790, 590}, {100, 300}, Qt::RightToLeft), QPoint(10, 0));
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
    box->move(700, 550);
    box->pop();
    test::flushEvents();
    ASSERT_NE(route(), nullptr);
    EXPECT_EQ(box->targetOffset(), QPoint(700, 550));
    EXPECT_EQ(route()->content()->geometry(), QRect(548, 484, 200, 100));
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
    box->move(100, 100);
    box->pop();
    test::flushEvents();
    ASSERT_NE(route(), nullptr);
    const int placed = route()->layoutCount();
    box->setTargetOffset(QPoint(100, 100));
    EXPECT_EQ(route()->layoutCount(), placed);
    box->setTargetOffset(QPoint(400, 200));
    EXPECT_EQ(route()->layoutCount(), placed + 1);
    EXPECT_EQ(route()->content()->geometry().topLeft(), QPoint(448 - 200, 212));
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST_F(PopupFixture, AFixedSizePopupIsPlacedByTheSameRule) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    fixedSize = true;
    box->move(700, 550);
    box->pop();
    test::flushEvents();
    ASSERT_NE(route(), nullptr);
    // Anchor (748, 562): 16 from the right and bottom edges.
    EXPECT_EQ(route()->content()->geometry(), QRect(528, 464, 220, 120));
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST_F(PopupFixture, InRightToLeftItGrowsFromTheTargetsRightEdgeAndKeepsOnScreen) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    window.window->setLayoutDirection(Qt::RightToLeft);
    box->setGeometry(100, 300, 40, 40);
    box->pop();
    test::flushEvents();
    ASSERT_NE(route(), nullptr);
    // Top-left corner 48 left of the target's right edge (140), 12 below.
    EXPECT_EQ(route()->content()->geometry(), QRect(92, 312, 200, 100));
    window.navigator->pop();
    test::flushEvents();
    // At the left edge: kept 16 from it, not over the edge.
    box->setGeometry(0, 300, 40, 40);
    box->pop();
    test::flushEvents();
    ASSERT_NE(route(), nullptr);
    EXPECT_EQ(route()->content()->geometry().topLeft(), QPoint(16, 312));
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST_F(PopupFixture, BeforeItsFirstLayoutTheBoxUsesTheLastPosition) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    box->hide(); // never laid out: (0, 0) stands
    box->pop();
    test::flushEvents();
    ASSERT_NE(route(), nullptr);
    EXPECT_EQ(box->targetOffset(), QPoint(0, 0));
    EXPECT_EQ(route()->content()->geometry().topLeft(), QPoint(0, 12));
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
