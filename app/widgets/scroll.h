#pragma once

// Scrolling of the kit:
// - CommonScrollBar: the always-visible bar of long lists: 8 thick, a track
//   and a thumb rounded 8; the thumb can be dragged, a press on the track
//   pages towards it. While nothing scrolls it draws nothing (it keeps its
//   place, so the list does not move when it starts to scroll). The kit's
//   style draws every other scroll bar the same way, in both orientations.
// - BaseScrollBehavior: lists and scroll areas scroll by dragging with the
//   mouse too (QScroller's left-button gesture). A drag never takes a list
//   beyond its ends, a list left beyond its end (its content shrank) is back
//   at the boundary at once, and a release slower than about 20 logical
//   pixels a second starts no fling. Text editors keep the mouse for
//   selecting text.

#include <QScrollBar>

class QAbstractScrollArea;
class QPainter;

namespace tw {

struct ColorScheme;

// The kit's scroll bar, for CommonScrollBar and the style's plain bars alike.
namespace scrollBarLook {
constexpr double kMinThumb = 24;
// The thumb inside `track` for the bar's range, page and position;
// `reversed` for a horizontal bar right to left.
QRectF thumbRect(const QRectF &track, Qt::Orientation orientation, int minimum, int maximum,
                 int pageStep, int position, bool reversed);
// Track and thumb; `active` while the thumb is dragged or under the pointer.
void paint(QPainter &painter, const QRectF &track, const QRectF &thumb, const ColorScheme &scheme,
           bool active);
} // namespace scrollBarLook

class CommonScrollBar : public QScrollBar {
    Q_OBJECT
public:
    static constexpr int kThickness = 8;

    explicit CommonScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Makes it the area's bar in its orientation, always shown.
    static CommonScrollBar *attach(QAbstractScrollArea *area,
                                   Qt::Orientation orientation = Qt::Vertical);

    // The thumb's place in the bar.
    QRectF thumbRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double trackLength() const;
    double thumbLength() const;
    double along(const QPointF &point) const;

    bool m_dragging = false;
    double m_grabOffset = 0;
};

class BaseScrollBehavior {
public:
    // The release speed below which no fling starts, in logical pixels per
    // second.
    static constexpr double kMinimumFlingSpeed = 20;

    // Drag scrolling for one area (its viewport).
    static void apply(QAbstractScrollArea *area);
    // For every scroll area and item view of the application, as they are
    // made (text editors excepted).
    static void installAppWide();
};

} // namespace tw
