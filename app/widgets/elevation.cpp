/*
 * Paints a shadow as a stack of translucent rounded rectangles, largest first, so their overlap
 * darkens towards the surface.
 */
#include "widgets/elevation.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tw {

void paintElevation(QPainter &painter, const QRectF &surface, double radius, double elevation,
                    const QColor &shadow, double opacity) {
    if (elevation <= 0 || opacity <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int steps = int(std::ceil(elevation));
    const double drop = elevation / 3;
    for (int i = steps; i >= 1; --i) {
        const double grow = i;
        // Dividing by steps + 1 keeps the outermost layer faintly visible: with elevation 6, fade
        // runs from 1/7 at i = 6 to 6/7 at i = 1.
        const double fade = 1.0 - double(i) / (steps + 1);
        QColor layer = shadow;
        layer.setAlphaF(float(0.05 * fade * fade * opacity));
        painter.setBrush(layer);
        QPainterPath path;
        path.addRoundedRect(surface.adjusted(-grow, -grow + drop, grow, grow + drop), radius + grow,
                            radius + grow);
        painter.drawPath(path);
    }
    painter.restore();
}

} // namespace tw
