/*
 * Fits the placement arithmetic of placeGrid into Qt's layout protocol. Both heightForWidth and
 * setGeometry go through place(), so the height asked for and the rectangles given come from the
 * same calculation. Changes to settings or children end in invalidate(), which drops the cached
 * height and makes the next setGeometry place the children again.
 */
#include "widgets/grid.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tw {

Grid::Grid(const GridSettings &settings, QWidget *parent)
    : QLayout(parent)
    , m_settings(settings) {
    // A layout otherwise takes its margins from the style, which would add to the grid's width and
    // height.
    setContentsMargins(0, 0, 0, 0);
    // The clamp in sizeHint needs an upper bound of at least 1, so the count is kept at 1 or more
    // here and in setCrossAxisCount.
    m_settings.crossAxisCount = std::max(1, m_settings.crossAxisCount);
}

Grid::~Grid() {
    // The items belong to the grid; deleting a QWidgetItem leaves its widget alive.
    for (const Child &child : std::as_const(m_children))
        delete child.item;
}

void Grid::setCrossAxisCount(int count) {
    // Clamped before the comparison, so that 0 on a one-column grid counts as no change.
    count = std::max(1, count);
    if (count == m_settings.crossAxisCount)
        return;
    m_settings.crossAxisCount = count;
    invalidate();
}

void Grid::setMainAxisSpacing(double spacing) {
    if (spacing == m_settings.mainAxisSpacing)
        return;
    m_settings.mainAxisSpacing = spacing;
    invalidate();
}

void Grid::setCrossAxisSpacing(double spacing) {
    if (spacing == m_settings.crossAxisSpacing)
        return;
    m_settings.crossAxisSpacing = spacing;
    invalidate();
}

void Grid::addWidget(QWidget *widget, std::optional<int> crossAxisCellCount,
                     std::optional<int> mainAxisCellCount) {
    // Gives the widget the layout's parent first; raise() below orders it among its siblings
    // there.
    addChildWidget(widget);
    m_children.append(Child{new QWidgetItem(widget), {crossAxisCellCount, mainAxisCellCount}, {}});
    // Later children lie above the earlier ones.
    widget->raise();
    invalidate();
}

bool Grid::setCellCounts(QWidget *widget, std::optional<int> crossAxisCellCount,
                         std::optional<int> mainAxisCellCount) {
    for (Child &child : m_children) {
        if (child.item->widget() != widget)
            continue;
        const GridChildCells cells{crossAxisCellCount, mainAxisCellCount};
        if (cells != child.cells) {
            child.cells = cells;
            invalidate();
        }
        return true;
    }
    return false;
}

GridChildCells Grid::cellCounts(int index) const {
    return index >= 0 && index < m_children.size() ? m_children[index].cells : GridChildCells{};
}

std::optional<double> Grid::fixedExtent(int index) const {
    return index >= 0 && index < m_children.size() ? m_children[index].fixedExtent : std::nullopt;
}

void Grid::addItem(QLayoutItem *item) {
    // An item added through the plain QLayout interface takes one column and its own height.
    m_children.append(Child{item, {1, std::nullopt}, {}});
    invalidate();
}

int Grid::count() const {
    return int(m_children.size());
}

QLayoutItem *Grid::itemAt(int index) const {
    return index >= 0 && index < m_children.size() ? m_children[index].item : nullptr;
}

QLayoutItem *Grid::takeAt(int index) {
    if (index < 0 || index >= m_children.size())
        return nullptr;
    QLayoutItem *item = m_children.takeAt(index).item;
    // From here the caller owns the item, and the remaining children move up one index.
    invalidate();
    return item;
}

GridPlacement Grid::place(int width) const {
    QList<GridChildCells> childCells;
    childCells.reserve(m_children.size());
    for (const Child &child : m_children)
        childCells.append(child.cells);
    // The callback runs for children without a main-axis cell count. An empty item reports height
    // 0 but keeps its index, so that rects and fixedExtents still line up with m_children.
    return placeGrid(m_settings, width, childCells, [this](int index, double childWidth) {
        const QLayoutItem *item = m_children[index].item;
        if (item->isEmpty())
            return 0.0;
        // Rounded down so that the height is measured at a whole-pixel width no larger than the
        // column; wrapped text measured too wide could come out too short.
        const int w = int(std::floor(childWidth));
        if (item->hasHeightForWidth())
            return double(item->heightForWidth(w));
        return double(item->sizeHint().height());
    });
}

QSize Grid::sizeHint() const {
    int widest = 0;
    for (const Child &child : m_children) {
        // A spanning child asks each of its columns for a share of its width: 210 across 2 columns
        // needs 105 from each. With 3 columns and a spacing of 10 the hint is then 3 * 105 + 2 *
        // 10 = 335, plus margins.
        const int span =
            std::clamp(child.cells.crossAxisCellCount.value_or(1), 1, m_settings.crossAxisCount);
        widest = std::max(widest, int(std::ceil(double(child.item->sizeHint().width()) / span)));
    }
    const QMargins margins = contentsMargins();
    const int width =
        widest * m_settings.crossAxisCount +
        int(std::ceil(m_settings.crossAxisSpacing * (m_settings.crossAxisCount - 1))) +
        margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize Grid::minimumSize() const {
    // The children do not count here, so the grid may be made smaller than its content;
    // setGeometry then clips them.
    const QMargins margins = contentsMargins();
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

Qt::Orientations Grid::expandingDirections() const {
    return Qt::Horizontal;
}

bool Grid::hasHeightForWidth() const {
    return true;
}

int Grid::heightForWidth(int width) const {
    // Remembers the answer for the last width asked, as Qt may repeat the question within one
    // layout pass; invalidate() resets the width to -1.
    if (width == m_cachedWidth)
        return m_cachedHeight;
    const QMargins margins = contentsMargins();
    const double content = place(width - margins.left() - margins.right()).contentSize.height();
    m_cachedWidth = width;
    // Rounded up so that a fractional last pixel fits. Without children the content height is
    // minus one spacing, which the max turns into 0.
    m_cachedHeight = std::max(0, int(std::ceil(content))) + margins.top() + margins.bottom();
    return m_cachedHeight;
}

void Grid::setGeometry(const QRect &rect) {
    // Must come first: contentsRect() below is worked out from the rectangle stored here.
    QLayout::setGeometry(rect);
    if (!m_dirty && rect == m_placedRect)
        return;
    m_dirty = false;
    m_placedRect = rect;
    ++m_layoutCount;
    const QRect box = contentsRect();
    const GridPlacement placement = place(box.width());
    // Half a pixel of slack absorbs rounding. A box taller than the content sets the flag too, so
    // the mask below also asks whether the child really crosses the box.
    m_overflowed = std::abs(placement.contentSize.height() - box.height()) >= 0.5;
    for (int i = 0; i < m_children.size(); ++i) {
        Child &child = m_children[i];
        child.fixedExtent = placement.fixedExtents[i];
        const QRectF r = placement.rects[i];
        // Rounded at both edges, so neighbours meet without gaps.
        const int left = box.left() + int(std::lround(r.left()));
        const int top = box.top() + int(std::lround(r.top()));
        const int right = box.left() + int(std::lround(r.right()));
        const int bottom = box.top() + int(std::lround(r.bottom()));
        // The size comes from the rounded edges, not from a rounded width: three columns across
        // 100 pixels without spacing have edges at 33 and 67 and become 33, 34 and 33 wide.
        const QRect geometry(left, top, right - left, bottom - top);
        child.item->setGeometry(geometry);
        // Clip what lies beyond the grid's box.
        if (QWidget *widget = child.item->widget()) {
            // A mask is in the widget's own coordinates, hence the shift back: a child at 80 to
            // 130 in a box 100 high keeps its top 20 rows. A mask left from an earlier layout is
            // removed once the child fits.
            const QRect inside = geometry.intersected(box);
            if (m_overflowed && inside != geometry)
                widget->setMask(QRegion(inside.translated(-geometry.topLeft())));
            else if (!widget->mask().isEmpty())
                widget->clearMask();
        }
    }
}

void Grid::invalidate() {
    // Qt also calls this when a child's size hint changes, so a new child height reaches the next
    // layout even if the grid's rectangle stays the same.
    m_dirty = true;
    m_cachedWidth = -1;
    QLayout::invalidate();
}

} // namespace tw
