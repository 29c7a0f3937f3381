#pragma once

// The interaction look of the kit's custom-painted controls: a state layer of
// the content colour (8 % hovered, 12 % pressed or focused) over the shape,
// and a 2-pixel focus ring in the primary colour.

#include <QColor>
#include <QPainterPath>

class QAbstractButton;
class QPainter;

namespace tw {

void paintStateLayer(QPainter &painter, const QPainterPath &shape, const QColor &content,
                     const QAbstractButton &button);
void paintFocusRing(QPainter &painter, const QPainterPath &shape, const QColor &ring);

} // namespace tw
