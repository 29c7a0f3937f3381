#pragma once

// Where a staggered grid puts its children: a fixed number of equal columns,
// each child spanning one or more adjacent columns and going, in list order,
// to the highest free place where its columns fit. Columns run left to right
// whatever the language. Pure arithmetic, without widgets.

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <limits>
#include <optional>

namespace tw {

struct GridSettings {
    int crossAxisCount = 1;      // columns; below 1 counts as 1
    double mainAxisSpacing = 0;  // between a child and the next one below it
    double crossAxisSpacing = 0; // between adjacent columns

    friend bool operator==(const GridSettings &, const GridSettings &) = default;
};

struct GridChildCells {
    std::optional<int> crossAxisCellCount; // columns spanned; none counts as 1
    std::optional<int> mainAxisCellCount;  // height in cells; none: the child's own

    friend bool operator==(const GridChildCells &, const GridChildCells &) = default;
};

// The place a child of `span` columns takes: its leftmost column and the
// offset from the top. Offsets closer than about one pixel count as equal,
// the one met first from the left winning.
struct GridOrigin {
    int column = 0;
    double offset = std::numeric_limits<double>::infinity();
};
GridOrigin gridOrigin(const QList<double> &columnOffsets, int span);

struct GridPlacement {
    QList<QRectF> rects; // one per child, in list order
    // Width of the grid and the height of its content: the lowest column end
    // less one main-axis spacing (negative when there are no children).
    QSizeF contentSize;
    QList<std::optional<double>> fixedExtents; // heights set by mainAxisCellCount
};

// `childHeight(index, width)` gives the own height of a child without a
// mainAxisCellCount at the width it gets.
GridPlacement placeGrid(const GridSettings &settings, double width,
                        const QList<GridChildCells> &children,
                        const std::function<double(int index, double width)> &childHeight);

} // namespace tw
