#pragma once

// Fills a tall rounded rectangle (a scroll bar's track or thumb) in bands of
// a few dozen device lines. Qt's raster engine hands any fill of 96 lines or
// more to its thread pool and waits for every part to come back; for a shape
// a few pixels wide that handing over costs a hundred times the fill itself
// (a full-height track took about a millisecond, more on a busy machine).
// The rounded ends are drawn as small paths, the straight part between them
// as rectangles that meet on whole device pixels, so no line is covered
// twice and the result is the one fill's, pixel for pixel within rounding.

#include <QPainterPath>

class QColor;
class QPainter;
class QRectF;

namespace tw {

enum class RoundedEnd { top, bottom };

// One rounded end of `rect` (corners of `radius`), closed along the line
// `inner`, which lies at least `radius` inside that end: the part of a
// rounded shape that needs antialiasing, the rest being a plain fill.
QPainterPath roundedEndPath(const QRectF &rect, double radius, double inner, RoundedEnd end);

// Antialiased; the painter's state is kept.
void fillRoundedRectInBands(QPainter &painter, const QRectF &rect, double radius,
                            const QColor &colour);

} // namespace tw
