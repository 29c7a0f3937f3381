#pragma once

// Colour helpers of the UI kit: fixed opacities for soft variants of a theme
// colour, a slightly darker shade, and the pure-black dark scheme.

#include "common/color_scheme.h"

#include <QColor>

namespace tw {

// The colour with its opacity replaced (not multiplied).
QColor withOpacity(const QColor &color, double opacity);

// The same with 0.8, 0.6 and 0.15.
QColor toLight(const QColor &color);
QColor toLighter(const QColor &color);
QColor toSoft(const QColor &color);

// The colour with its HSL lightness lowered by `amount`, kept within 0..1;
// hue, saturation and opacity stay.
QColor darken(const QColor &color, double amount = 0.05);

// With `pureBlack` false the scheme unchanged; with true a copy whose surface
// is black and whose surface container is darken() of the old one.
ColorScheme toPureBlack(const ColorScheme &scheme, bool pureBlack);

} // namespace tw
