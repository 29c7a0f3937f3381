/*
 * Paints interaction feedback over a shape: a translucent layer chosen from the button's current
 * state, and an outline for focus.
 */
#include "widgets/state_layer.h"

#include "ui_support/color_ext.h"
#include "widgets/button_busy.h"
#include "widgets/painted_button.h"

#include <QPainter>

namespace tw {

void paintStateLayer(QPainter &painter, const QPainterPath &shape, const QColor &content,
                     const PaintedButton &button) {
    // A busy button takes no press, so it shows none.
    if (!button.isEnabled() || ButtonBusy::refusesPresses(&button))
        return;
    // Press or focus outranks hover and the two never add up: hovered and pressed gives 0.12, not
    // 0.20.
    const bool strong = button.isDown() || button.showsFocus();
    if (!strong && !button.underMouse())
        return;
    painter.fillPath(shape, withOpacity(content, strong ? 0.12 : 0.08));
}

void paintFocusRing(QPainter &painter, const QPainterPath &shape, const QColor &ring) {
    // The caller's pen and brush survive the ring.
    painter.save();
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

} // namespace tw
