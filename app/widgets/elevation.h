#pragma once

// A soft shadow under a raised surface (menus, popups): layers of the shadow
// colour growing outwards and fading, a little lower than the surface.

#include <QColor>
#include <QRectF>

class QPainter;

namespace tw {

void paintElevation(QPainter &painter, const QRectF &surface, double radius, double elevation,
                    const QColor &shadow, double opacity = 1.0);

} // namespace tw
