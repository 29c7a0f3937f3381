#pragma once

// The rounded card's shape (fill, border and focus ring), drawn once per
// size, sub-pixel offset, pixel ratio and colours and copied unscaled after
// that. An antialiased fill and stroke of a card hands its spans to the
// raster engine's thread pool and waits for it; a page of proxy cards drew
// dozens of them in each frame, and again at every frame of a spinner.
//
// The copy lands on the same device pixels as the drawing it replaces. Where
// it could not (a rotated or scaled painter, an opacity below one, another
// composition mode, a thread other than the application's) the shape is
// drawn directly. The pictures are kept in a small cache bounded by bytes;
// a colour, a size or a ratio not seen before makes a picture of its own, so
// a palette or state change never shows an old shape.

#include <QColor>
#include <QRectF>

class QPainter;

namespace tw {

struct ColorScheme;

struct CardShapeLook {
    // No fill when invalid.
    QColor fill;
    QColor border;
    double borderWidth = 1;
    // The keyboard's focus ring, 2 pixels inside the edge; none when invalid.
    QColor ring;
    double radius = 12;
};

// Paints the shape into `rect`, from a kept picture where it can.
void paintCardLook(QPainter &painter, const QRectF &rect, const CardShapeLook &look);

// The card of a list whose delegate paints its rows (orders, traffic
// records): the low container colour without a border, with the focus ring
// while the row has the keyboard's focus.
CardShapeLook listCardLook(const ColorScheme &scheme, bool focused);

// Draws the shape's paths with `painter` (how the pictures are made).
void drawCardLook(QPainter &painter, const QRectF &rect, const CardShapeLook &look);

// The pictures kept now, and forgetting them all.
int keptCardShapes();
void forgetCardShapes();

} // namespace tw
