#pragma once

// The interaction look of the kit's custom-painted controls: a state layer of
// the content colour over the shape (8 % hovered, 12 % pressed or showing the
// keyboard's focus), and a 2-pixel focus ring in the primary colour.

#include <QColor>
#include <QPainterPath>

class QPainter;

namespace tw {

class PaintedButton;

void paintStateLayer(QPainter &painter, const QPainterPath &shape, const QColor &content,
                     const PaintedButton &button);
void paintFocusRing(QPainter &painter, const QPainterPath &shape, const QColor &ring);

} // namespace tw
