#pragma once

// Text that can be read on what lies behind it. The screens keep the colours
// their design names (white on a filled shape, amber for a waiting order...)
// wherever those read; these helpers step in only where they would not, so
// that every text reaches the usual legibility bar (WCAG AA: 4.5:1, or 3:1 for
// large text) in the light, dark and pure-black schemes alike.

#include <QColor>

namespace tw {

enum class TextSize {
    normal, // body text and labels
    large,  // 24 px and more, or 19 px and more when bold
};

// The contrast a text of this size needs.
double requiredContrast(TextSize size);

// White where white reads on `fill`; otherwise `fallback`, the scheme's own
// colour for content on that fill (on-primary on the primary, say). A light
// primary (the dark schemes') thus gets dark content.
QColor whiteOr(const QColor &fill, const QColor &fallback, TextSize size = TextSize::normal);

// Content for a fixed fill that belongs to no scheme (the status green and
// red): white where it reads, else a near-black.
QColor contentOn(const QColor &fill, TextSize size = TextSize::normal);

// `text` itself when it reads on `background`; otherwise the same hue made
// darker (on a light background) or lighter (on a dark one), just as far as
// it takes. Opacity is ignored: the result is opaque.
QColor legibleOn(const QColor &text, const QColor &background, TextSize size = TextSize::normal);

} // namespace tw
