/*
 * Draws the box's background, with fill and border looked up from the colour scheme at paint time,
 * so a new scheme needs only a repaint.
 */
#include "widgets/outlined_box.h"

#include "widgets/card_shape.h"
#include "widgets/context.h"

#include <QPainter>

namespace tw {

void OutlinedBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const ColorScheme &scheme = colorScheme(this);
    CardShapeLook look;
    look.fill = scheme.surfaceContainerLow;
    look.border = scheme.outlineVariant;
    look.borderWidth = 1;
    look.radius = 12;
    paintCardLook(painter, QRectF(rect()), look);
}

} // namespace tw
