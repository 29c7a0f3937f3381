#pragma once

// Grid: a staggered layout of equal columns (grid_placement.h). Each child
// spans one or more columns; with a cell count on the main axis it is exactly
// that many cells high (cells as high as a column stride), otherwise as high
// as it wants at its width. The grid does not scroll: its height is that of
// its content (heightForWidth), and a page puts it in a scroll area. When the
// space given is smaller than the content, the children are clipped to the
// grid's box. Later children lie above earlier ones, so a press where two
// overlap reaches the later one. A setting set to its current value, or a
// child's cell counts set to what they are, lays nothing out again.

#include "widgets/grid_placement.h"

#include <QLayout>
#include <QList>

namespace tw {

class Grid : public QLayout {
    Q_OBJECT
public:
    explicit Grid(const GridSettings &settings = {}, QWidget *parent = nullptr);
    ~Grid() override;

    const GridSettings &settings() const { return m_settings; }
    void setCrossAxisCount(int count);
    void setMainAxisSpacing(double spacing);
    void setCrossAxisSpacing(double spacing);

    // Adds a child spanning `crossAxisCellCount` columns, `mainAxisCellCount`
    // cells high when given.
    void addWidget(QWidget *widget, std::optional<int> crossAxisCellCount = 1,
                   std::optional<int> mainAxisCellCount = std::nullopt);
    // A child's cell counts (the grid item's record); false when the widget
    // is not a child of this grid.
    bool setCellCounts(QWidget *widget, std::optional<int> crossAxisCellCount,
                       std::optional<int> mainAxisCellCount);
    GridChildCells cellCounts(int index) const;
    // The height a child with a main-axis cell count was given (none for the
    // others, or before the first layout).
    std::optional<double> fixedExtent(int index) const;

    // True after a layout in which the content's height differed from the
    // grid's: the children are then clipped to the grid's box.
    bool overflowed() const { return m_overflowed; }
    // How many times the children were placed (tests of the relayout rule).
    int layoutCount() const { return m_layoutCount; }

    // QLayout
    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

private:
    struct Child {
        QLayoutItem *item = nullptr;
        GridChildCells cells;
        std::optional<double> fixedExtent;
    };
    GridPlacement place(int width) const;

    GridSettings m_settings;
    QList<Child> m_children;
    QRect m_placedRect;
    bool m_dirty = true;
    bool m_overflowed = false;
    int m_layoutCount = 0;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};

} // namespace tw
