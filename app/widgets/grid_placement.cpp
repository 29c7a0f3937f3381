/*
 * Keeps one number per column, the offset at which the next child may start there. For each child
 * in list order, placeGrid works out its size, asks gridOrigin for the highest run of columns that
 * takes it, and moves those columns' offsets below it. Earlier children are not moved again.
 */
#include "widgets/grid_placement.h"

#include <algorithm>
#include <cmath>

namespace tw {

namespace {
// A tolerance of about one logical pixel: columns whose ends differ by less
// count as level.
constexpr double kTolerance = 1.0000000001;

bool atMost(double a, double b) {
    return a < b || std::abs(a - b) < kTolerance;
}
} // namespace

// Tries each column's end as the child's top and looks for the leftmost run of `span` columns
// ending no lower. With ends 50, 0, 0 and a span of 2, candidate 50 gives column 0; candidate 0
// then breaks at the first column and gives column 1, offset 0, which wins.
GridOrigin gridOrigin(const QList<double> &columnOffsets, int span) {
    const int n = int(columnOffsets.size());
    GridOrigin best;
    for (int i = 0; i < n; ++i) {
        const double candidate = columnOffsets[i];
        // Needs a clear gain over the best so far, so near-equal ends keep the place found first.
        if (atMost(best.offset, candidate))
            continue;
        int start = 0;
        int run = 0;
        for (int j = 0; run < span && j < n && (n - j) >= (span - run); ++j) {
            if (atMost(columnOffsets[j], candidate)) {
                ++run;
                if (run == span)
                    best = GridOrigin{start, candidate};
            } else {
                start = j + 1;
                run = 0;
            }
        }
    }
    return best;
}

GridPlacement placeGrid(const GridSettings &settings, double width,
                        const QList<GridChildCells> &children,
                        const std::function<double(int index, double width)> &childHeight) {
    const int columns = std::max(1, settings.crossAxisCount);
    // A column plus the gap after it: 320 wide with 3 columns and spacing 10 gives 110, so one
    // column is 100 wide and a span of 2 is 210.
    const double stride = (width + settings.crossAxisSpacing) / columns;
    QList<double> offsets(columns, 0.0);
    GridPlacement placement;
    placement.rects.reserve(children.size());
    for (int index = 0; index < int(children.size()); ++index) {
        const GridChildCells &child = children[index];
        // A span above the column count would find no run and leave the origin's offset infinite.
        const int span = std::clamp(child.crossAxisCellCount.value_or(1), 1, columns);
        const double childWidth = span * stride - settings.crossAxisSpacing;
        std::optional<double> fixed;
        double height = 0;
        if (child.mainAxisCellCount) {
            height = *child.mainAxisCellCount * stride - settings.mainAxisSpacing;
            fixed = height;
        } else if (childHeight) {
            height = childHeight(index, childWidth);
        }
        const GridOrigin origin = gridOrigin(offsets, span);
        placement.rects.append(QRectF(origin.column * stride, origin.offset, childWidth, height));
        placement.fixedExtents.append(fixed);
        // All columns under the child get the same end, so a gap left above it in a shorter column
        // is not filled later.
        for (int c = origin.column; c < origin.column + span; ++c)
            offsets[c] = origin.offset + height + settings.mainAxisSpacing;
    }
    const double lowest = *std::max_element(offsets.begin(), offsets.end());
    placement.contentSize = QSizeF(width, lowest - settings.mainAxisSpacing);
    return placement;
}

} // namespace tw
