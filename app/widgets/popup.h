#pragma once

// A popup beside a control: CommonPopupBox wraps the control (its target);
// pop() measures where the target lies in its window and opens the popup on
// the nearest navigator with its top-right corner 48 right of and 12 below
// the target's top-left corner, kept 16 from the right and bottom edges and
// never beyond the left or top edge (popupPosition). In right-to-left all of
// it is mirrored: the top-left corner 48 left of the target's top-right
// corner, growing rightwards. It fades and grows in from that corner over
// 150 ms (eased in; at once under reduced
// motion), painting a picture of itself while it moves. A press outside it
// (on its invisible barrier) or a back request closes it with nothing. While
// it is open, a new target position lays it out again; the same one does not.

#include "widgets/modal_route.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tw {

class CommonPopupBox;

// The popup's top-left corner in an area of `area` for a popup of `popup`
// whose top-right corner (top-left in right-to-left) should sit at `anchor`.
// A popup wider than the area less 16 (or taller) is pinned to the start (or
// top) edge.
QPoint popupPosition(const QSize &area, const QSize &popup, const QPoint &anchor,
                     Qt::LayoutDirection direction = Qt::LeftToRight);
// The size a popup is given: its hint within its minimum and maximum sizes.
QSize popupSize(const QWidget *popup);

class CommonPopupRoute : public ModalRoute {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDuration{150};
    static constexpr QPoint kAnchorShift{48, 12};

    CommonPopupRoute(QWidget *popup, CommonPopupBox *box);

    // Where the popup's top-right corner (top-left in right-to-left) is
    // meant to be, in the navigator.
    QPoint anchor() const;
    // The direction of the target's place.
    Qt::LayoutDirection direction() const;
    // How many times the popup was placed anew.
    int layoutCount() const { return m_layoutCount; }

    // The look at route value `t`: opacity, scale about the top-right
    // corner, and the shift down (negative: up).
    struct Look {
        double opacity = 1;
        double scale = 1;
        double shiftY = 0;
    };
    static Look lookAt(double t);

protected:
    void placeContent(const QRect &area, double value) override;
    bool paintsSnapshot() const override { return true; }
    void paintSnapshot(QPainter &painter, const QPixmap &snapshot, const QRect &geometry,
                       double value) override;
    void paintBeneathContent(QPainter &painter, const QRect &geometry) override;

private:
    void relayout();

    QPointer<CommonPopupBox> m_box;
    QPoint m_offset;
    QRect m_area;
    QSize m_size;
    QPoint m_placedAnchor;
    bool m_placed = false;
    int m_layoutCount = 0;
};

class CommonPopupBox : public QWidget {
    Q_OBJECT
public:
    using PopupBuilder = std::function<QWidget *()>;

    CommonPopupBox(QWidget *target, PopupBuilder popup, QWidget *parent = nullptr);

    QWidget *target() const { return m_target; }
    void setPopup(PopupBuilder popup) { m_popup = std::move(popup); }

    // Opens the popup (built anew); returns at once.
    void pop();

    // The target's top-left corner in its window as last measured; (0, 0)
    // until the first measurement.
    QPoint targetOffset() const { return m_targetOffset; }
    // Announces a different value only.
    void setTargetOffset(const QPoint &offset);

signals:
    void targetOffsetChanged(const QPoint &offset);

private:
    QPointer<QWidget> m_target;
    PopupBuilder m_popup;
    QPoint m_targetOffset;
};

} // namespace tw
