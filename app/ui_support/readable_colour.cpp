#include "ui_support/readable_colour.h"

#include "common/color_scheme.h"

namespace tw {

namespace {

const QColor kWhite(255, 255, 255);
const QColor kNearBlack(0x1c, 0x1b, 0x1f);

} // namespace

double requiredContrast(TextSize size) {
    return size == TextSize::large ? 3.0 : 4.5;
}

QColor whiteOr(const QColor &fill, const QColor &fallback, TextSize size) {
    return contrastRatio(kWhite, fill) >= requiredContrast(size) ? kWhite : fallback;
}

QColor contentOn(const QColor &fill, TextSize size) {
    return whiteOr(fill, kNearBlack, size);
}

QColor legibleOn(const QColor &text, const QColor &background, TextSize size) {
    const double needed = requiredContrast(size);
    QColor opaque = text.toRgb();
    opaque.setAlpha(255);
    if (contrastRatio(opaque, background) >= needed)
        return opaque;
    // Walk the tone (CIELAB lightness) away from the background's, keeping hue
    // and as much chroma as the gamut allows; a step of one tone is below what
    // the eye tells apart, and the walk ends at black or white, which read on
    // any background the other way.
    const Lch lch = lchFromColor(opaque);
    const bool darker = relativeLuminance(background) > 0.18;
    for (double tone = lch.tone; tone >= 0.0 && tone <= 100.0; tone += darker ? -1.0 : 1.0) {
        const QColor candidate = colorFromLch(lch.hue, lch.chroma, tone);
        if (contrastRatio(candidate, background) >= needed)
            return candidate;
    }
    return darker ? QColor(0, 0, 0) : kWhite;
}

} // namespace tw
