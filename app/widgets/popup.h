#pragma once

// A popup beside a control: CommonPopupBox wraps the control (its target);
// pop() measures where the target lies in its window and opens the popup on
// the nearest navigator just below the target, its end edge in line with the
// target's end edge (right; left in right-to-left, where it grows rightwards),
// so the control that opened it stays in sight. Without room below (16 kept
// from the bottom edge) it opens just above the target instead; kept 16 from
// the end edge and never beyond the start or top edge (popupPosition). It
// fades and grows in from the corner next to the target over 150 ms (eased
// in; at once under reduced motion), painting a picture of itself while it
// moves. A press outside it
// (on its invisible barrier) or a back request closes it with nothing. While
// it is open, a new target position lays it out again; the same one does not.

#include "widgets/modal_route.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tw {

class CommonPopupBox;

// The popup's top-left corner in an area of `area` for a popup of `popup`
// opened from a target at `target` (in the area): below the target with
// their end edges in line, above it when only there it fits. A popup wider
// than the area less 16 (or taller than either side) is pinned to the start
// edge (or kept inside the bottom and top edges).
QPoint popupPosition(const QSize &area, const QSize &popup, const QRect &target,
                     Qt::LayoutDirection direction = Qt::LeftToRight);
// Whether the popup of `popup` opens above `target` (no room below).
bool popupOpensAbove(const QSize &area, const QSize &popup, const QRect &target);
// The size a popup is given: its hint within its minimum and maximum sizes.
QSize popupSize(const QWidget *popup);

class CommonPopupRoute : public ModalRoute {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDuration{150};

    CommonPopupRoute(QWidget *popup, CommonPopupBox *box);

    // The target's place in the navigator.
    QRect targetRect() const;
    // Whether the popup was placed above its target.
    bool opensAbove() const { return m_above; }
    // The direction of the target's place.
    Qt::LayoutDirection direction() const;
    // How many times the popup was placed anew.
    int layoutCount() const { return m_layoutCount; }

    // The look at route value `t`: opacity, scale about the corner next to
    // the target, and the shift down (negative: up) of a popup below its
    // target (mirrored for one above it).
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
    QRect m_placedTarget;
    bool m_placed = false;
    bool m_above = false;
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
