#pragma once

// The contrast a text reaches as drawn: its ink is the pixel of the area
// that stands out most from what lies behind it (a glyph's stem covers some
// pixels whole; its antialiased edges lie between ink and background).

#include "common/color_scheme.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>

namespace tw::test {

// The largest contrast ratio between a pixel of `area` in `image` and
// `background`; 1 where nothing was drawn there.
inline double renderedContrast(const QImage &image, const QRect &area, const QColor &background) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRect inside = area.intersected(rgb.rect());
    double largest = 1.0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            largest = std::max(largest, contrastRatio(QColor(rgb.pixel(x, y)), background));
    return largest;
}

} // namespace tw::test
