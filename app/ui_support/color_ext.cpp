/*
 * Derives variants of a colour by changing one property, opacity or HSL lightness, and uses the
 * darker shade to build the pure-black scheme.
 */
#include "ui_support/color_ext.h"

#include <algorithm>

namespace tw {

QColor withOpacity(const QColor &color, double opacity) {
    QColor out = color;
    out.setAlphaF(float(opacity));
    return out;
}

QColor toLight(const QColor &color) {
    return withOpacity(color, 0.8);
}

QColor toLighter(const QColor &color) {
    return withOpacity(color, 0.6);
}

QColor toSoft(const QColor &color) {
    return withOpacity(color, 0.15);
}

QColor darken(const QColor &color, double amount) {
    const QColor hsl = color.toHsl();
    // Clamped because a lightness of 0.03 less 0.05 would fall below the valid range; it becomes
    // 0.
    const double lightness = std::clamp(double(hsl.lightnessF()) - amount, 0.0, 1.0);
    // An achromatic colour has hue -1, which fromHslF takes as "no hue".
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness), hsl.alphaF())
        .toRgb();
}

ColorScheme toPureBlack(const ColorScheme &scheme, bool pureBlack) {
    if (!pureBlack)
        return scheme;
    ColorScheme out = scheme;
    // A scheme without a container colour falls back to its surface, read from the incoming scheme
    // and so before black replaces it.
    const QColor container =
        scheme.surfaceContainer.isValid() ? scheme.surfaceContainer : scheme.surface;
    out.surface = QColor(Qt::black);
    out.surfaceContainer = darken(container);
    return out;
}

} // namespace tw
