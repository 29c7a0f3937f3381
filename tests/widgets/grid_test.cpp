// The staggered grid: the placement (without widgets) and the layout's
// relayout rule, clipping and stacking.

#include "widgets_test_support.h"

#include "widgets/grid.h"

#include <gtest/gtest.h>

#include <QTest>

namespace tw {
namespace {

// Stands in for measuring widgets: heights are looked up by child index and the offered width is
// ignored. An index past the end of the list gives 0, so tests with only fixed cells can pass an
// empty list.
GridPlacement place(const GridSettings &settings, double width,
                    const QList<GridChildCells> &childCells, const QList<double> &heights) {
    return placeGrid(settings, width, childCells,
                     [&heights](int index, double) { return heights.value(index, 0.0); });
}

TEST(GridPlacementTest, TheSwatchSplitsASquareIntoThreePatches) {
    // The stride is 72 / 2 = 36, and a fixed child's height is its row count times that: two rows
    // make 72, one row makes 36.
    const GridPlacement p = place({2, 0, 0}, 72, {{1, 2}, {1, 1}, {1, 1}}, {});
    EXPECT_EQ(p.rects[0], QRectF(0, 0, 36, 72));
    EXPECT_EQ(p.rects[1], QRectF(36, 0, 36, 36));
    EXPECT_EQ(p.rects[2], QRectF(36, 36, 36, 36));
    EXPECT_DOUBLE_EQ(p.contentSize.height(), 72);
    EXPECT_EQ(p.fixedExtents[0], 72.0);
}

TEST(GridPlacementTest, ChildrenPackUpwardInListOrderWithSpacing) {
    // Three columns, 16 both ways, width 332: stride (332 + 16) / 3 = 116.
    const GridPlacement p =
        place({3, 16, 16}, 332, {{}, {}, {}, {}, {2, {}}}, {100, 50, 80, 30, 40});
    // Each column is 116 - 16 = 100 wide. After the first three children the next free offsets are
    // 116, 66 and 96, spacing included, so the fourth goes to the middle column.
    EXPECT_EQ(p.rects[0], QRectF(0, 0, 100, 100));
    EXPECT_EQ(p.rects[1], QRectF(116, 0, 100, 50));
    EXPECT_EQ(p.rects[2], QRectF(232, 0, 100, 80));
    EXPECT_EQ(p.rects[3], QRectF(116, 66, 100, 30)); // under the shortest column
    // Two columns wide: the lowest offset where two neighbours are free.
    EXPECT_EQ(p.rects[4], QRectF(116, 112, 216, 40));
    // The lowest child ends at 112 + 40 = 152; the spacing after it is not part of the content.
    EXPECT_DOUBLE_EQ(p.contentSize.height(), 152);
}

TEST(GridPlacementTest, SpansAreClampedAndACountBelowOneCountsAsOne) {
    // A span of 5 is cut to the 2 columns there are, giving the full width: 2 * 110 - 10 = 210.
    const GridPlacement wide = place({2, 0, 10}, 210, {{5, {}}}, {20});
    EXPECT_EQ(wide.rects[0], QRectF(0, 0, 210, 20));
    // With a count of 0 both children share one column, so the second starts at 10 + 4 = 14.
    const GridPlacement single = place({0, 4, 0}, 100, {{}, {}}, {10, 10});
    EXPECT_EQ(single.rects[1], QRectF(0, 14, 100, 10));
}

// One main-axis spacing is taken off the furthest offset, even when that offset is 0: 0 - 12 =
// -12. Callers of the placement have to expect a height below zero.
TEST(GridPlacementTest, NoChildrenGiveANegativeContentHeight) {
    EXPECT_DOUBLE_EQ(place({3, 12, 0}, 300, {}, {}).contentSize.height(), -12);
}

TEST(GridPlacementTest, OffsetsWithinOnePixelCountAsLevel) {
    // 10.5 and 10.0: level, so the left column wins.
    EXPECT_EQ(gridOrigin({10.5, 10.0}, 1).column, 0);
    // The offset returned is the chosen column's own 10.5, not the smaller 10.0 beside it.
    EXPECT_DOUBLE_EQ(gridOrigin({10.5, 10.0}, 1).offset, 10.5);
    // 10.0 and 10.9: a two-column child is placed at 10.0 and overlaps.
    const GridOrigin both = gridOrigin({10.0, 10.9}, 2);
    EXPECT_EQ(both.column, 0);
    EXPECT_DOUBLE_EQ(both.offset, 10.0);
    // Clearly lower on the right: the right column.
    EXPECT_EQ(gridOrigin({30.0, 10.0}, 1).column, 1);
}

// Two columns of 100 without spacing: two square cells side by side and a third child across both
// below them, 200 high in all. The host is shown and its events flushed here, so each test starts
// from a finished layout.
struct GridFixture : ::testing::Test {
    GridFixture() {
        host.resize(200, 300);
        grid = new Grid(GridSettings{2, 0, 0}, &host);
        for (int i = 0; i < 3; ++i) {
            auto *child = new QWidget;
            child->setMinimumHeight(0);
            children.append(child);
        }
        grid->addWidget(children[0], 1, 1);
        grid->addWidget(children[1], 1, 1);
        grid->addWidget(children[2], 2, 1);
        host.show();
        test::flushEvents();
    }
    QWidget host;
    Grid *grid;
    QList<QWidget *> children;
};

TEST_F(GridFixture, FixedCellsTakeTheirHeightFromTheColumnStride) {
    EXPECT_EQ(children[0]->geometry(), QRect(0, 0, 100, 100));
    EXPECT_EQ(children[1]->geometry(), QRect(100, 0, 100, 100));
    EXPECT_EQ(children[2]->geometry(), QRect(0, 100, 200, 100));
    // The extent follows the row count, not the span: two columns wide, yet one stride of 100
    // high.
    EXPECT_EQ(grid->fixedExtent(2), 100.0);
    EXPECT_EQ(grid->heightForWidth(200), 200);
}

TEST_F(GridFixture, OnlyARealChangeLaysTheGridOutAgain) {
    const int before = grid->layoutCount();
    grid->setCrossAxisCount(2);
    grid->setMainAxisSpacing(0);
    grid->setCrossAxisSpacing(0);
    grid->setCellCounts(children[0], 1, 1);
    // Any relayout a setter had posted would run here, before the counts are compared.
    test::flushEvents();
    EXPECT_EQ(grid->layoutCount(), before);
    grid->setCellCounts(children[0], 2, 1);
    test::flushEvents();
    EXPECT_GT(grid->layoutCount(), before);
    EXPECT_EQ(children[0]->width(), 200);
    const int after = grid->layoutCount();
    grid->setCrossAxisCount(1);
    test::flushEvents();
    EXPECT_GT(grid->layoutCount(), after);
}

TEST_F(GridFixture, ContentBeyondTheBoxIsClippedAndLaterChildrenLieOnTop) {
    host.resize(200, 150); // the content is 200 high
    test::flushEvents();
    EXPECT_TRUE(grid->overflowed());
    // The third child covers 100 to 200 and the box ends at 150, so its upper 50 pixels stay. The
    // mask is in the child's own coordinates and therefore starts at 0.
    EXPECT_EQ(children[2]->mask().boundingRect(), QRect(0, 0, 200, 50));
    host.resize(200, 400);
    test::flushEvents();
    // An empty mask means no clipping: once the content fits, the earlier mask must be gone.
    EXPECT_TRUE(children[2]->mask().isEmpty());
}

TEST(GridStackTest, WhereChildrenOverlapTheLaterOneTakesThePress) {
    // Columns ending at 10 and 11 count as level: the wide child overlaps
    // the right one by a pixel.
    QWidget host;
    host.resize(200, 100);
    auto *grid = new Grid(GridSettings{2, 0, 0}, &host);
    QList<QWidget *> children;
    for (int height : {10, 11, 20}) {
        auto *child = new QWidget;
        child->setFixedHeight(height);
        children.append(child);
    }
    // Without a row count a child keeps its own height, here the fixed 10, 11 and 20.
    grid->addWidget(children[0]);
    grid->addWidget(children[1]);
    grid->addWidget(children[2], 2);
    host.show();
    test::flushEvents();
    EXPECT_EQ(children[2]->geometry(), QRect(0, 10, 200, 20));
    // Row 10 is the last row of the right child (0 to 10) and the first of the wide one, so this
    // point lies in both.
    EXPECT_EQ(host.childAt(150, 10), children[2]);
}

TEST(GridRtlTest, ColumnsRunLeftToRightInRightToLeftLayouts) {
    QWidget host;
    host.setLayoutDirection(Qt::RightToLeft);
    host.resize(200, 100);
    auto *grid = new Grid(GridSettings{2, 0, 0}, &host);
    auto *first = new QWidget;
    grid->addWidget(first, 1, 1);
    host.show();
    test::flushEvents();
    // One cell in two columns of 100: a mirrored grid would put it at 100.
    EXPECT_EQ(first->x(), 0);
}

} // namespace
} // namespace tw
