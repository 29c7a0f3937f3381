/*
 * Converts colours between sRGB and LCh in both directions and builds a light or dark scheme from
 * a seed. lchFromColor() goes from sRGB through linear light and XYZ to Lab; colorFromLch() takes
 * the way back and cuts the chroma where the result leaves the gamut. fromSeed() uses both: it
 * reads only hue and chroma from the seed, then picks tones from palettes, which call
 * colorFromLch(). Comparison and hashing walk one shared list of colours, so they stay consistent
 * with each other.
 */
#include "common/color_scheme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tw {

namespace {

// D65 reference white.
constexpr double kXn = 0.95047;
constexpr double kYn = 1.0;
constexpr double kZn = 1.08883;
// The two pieces of the Lab curve meet at kEpsilon, where both give 6/29, about 0.207. kKappa *
// kEpsilon is 8, the tone at which linearRgbFromLab() changes branch.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double labF(double t) {
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

// Undoes labF(). Comparing the cube with kEpsilon puts the switch at f = 6/29, the same point as
// in the forward curve.
double labFInverse(double f) {
    const double f3 = f * f * f;
    return f3 > kEpsilon ? f3 : (116.0 * f - 16.0) / kKappa;
}

// The XYZ and luminance sums hold only for linear light, so each channel passes through here
// first: 0.5 becomes about 0.214.
double linearise(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double delinearise(double c) {
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

using Rgb = std::array<double, 3>;

// Linear sRGB of a CIELAB colour.
Rgb linearRgbFromLab(double l, double a, double b) {
    const double fy = (l + 16.0) / 116.0;
    const double fx = fy + a / 500.0;
    const double fz = fy - b / 200.0;
    const double x = kXn * labFInverse(fx);
    // Y comes from the tone alone, so changing hue or chroma leaves the luminance as it was. Tone
    // 50 gives (66 / 116) cubed, about 0.184.
    const double y = kYn * (l > kKappa * kEpsilon ? fy * fy * fy : l / kKappa);
    const double z = kZn * labFInverse(fz);
    return {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
            -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
            0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
}

Rgb linearRgbFromLch(double hue, double chroma, double tone) {
    const double h = hue * std::numbers::pi / 180.0;
    return linearRgbFromLab(tone, chroma * std::cos(h), chroma * std::sin(h));
}

bool inGamut(const Rgb &rgb) {
    // Absorbs rounding in the matrix products, so a colour on the gamut's edge is not rejected. It
    // is far below one 8-bit step.
    constexpr double tolerance = 1e-7;
    return std::all_of(rgb.begin(), rgb.end(),
                       [](double c) { return c >= -tolerance && c <= 1.0 + tolerance; });
}

QColor colorFromLinear(const Rgb &rgb) {
    auto channel = [](double c) {
        // The inner clamp removes the slack that inGamut() lets through; the outer one keeps
        // rounding in the curve from leaving 0..255.
        return int(std::lround(std::clamp(delinearise(std::clamp(c, 0.0, 1.0)), 0.0, 1.0) * 255.0));
    };
    return QColor(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
}

double normalisedHue(double hue) {
    // std::fmod keeps the sign of its argument, hence the correction below: -30 becomes 330, and
    // 420 becomes 60.
    const double h = std::fmod(hue, 360.0);
    return h < 0 ? h + 360.0 : h;
}

} // namespace

Lch lchFromColor(const QColor &color) {
    const QColor rgb = color.toRgb();
    const double r = linearise(rgb.redF());
    const double g = linearise(rgb.greenF());
    const double b = linearise(rgb.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(x / kXn);
    const double fy = labF(y / kYn);
    const double fz = labF(z / kZn);
    const double l = 116.0 * fy - 16.0;
    const double a = 500.0 * (fx - fy);
    const double bb = 200.0 * (fy - fz);
    // For black, a and b are both 0; std::atan2 then gives 0, so the hue is 0 and not an error.
    return {l, std::hypot(a, bb), normalisedHue(std::atan2(bb, a) * 180.0 / std::numbers::pi)};
}

QColor colorFromLch(double hue, double chroma, double tone) {
    tone = std::clamp(tone, 0.0, 100.0);
    chroma = std::max(chroma, 0.0);
    hue = normalisedHue(hue);
    // At both ends of the tone range only black or white is possible, so hue and chroma are
    // ignored and no search is needed.
    if (tone <= 0.0)
        return QColor(0, 0, 0);
    if (tone >= 100.0)
        return QColor(255, 255, 255);
    Rgb best = linearRgbFromLch(hue, chroma, tone);
    if (inGamut(best))
        return colorFromLinear(best);
    // Grey (chroma 0) is always inside; search the largest chroma that fits.
    double low = 0.0;
    double high = chroma;
    best = linearRgbFromLch(hue, 0.0, tone);
    // `low` always fits and `high` does not, and `best` is the colour at `low`, so the result is
    // in gamut even if the last candidate was rejected. Chroma 84 takes 17 halvings to get within
    // 1e-3; the limit of 30 only matters for huge requests.
    for (int i = 0; i < 30 && high - low > 1e-3; ++i) {
        const double mid = (low + high) / 2.0;
        const Rgb candidate = linearRgbFromLch(hue, mid, tone);
        if (inGamut(candidate)) {
            low = mid;
            best = candidate;
        } else {
            high = mid;
        }
    }
    return colorFromLinear(best);
}

double relativeLuminance(const QColor &color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linearise(rgb.redF()) + 0.7152 * linearise(rgb.greenF()) +
           0.0722 * linearise(rgb.blueF());
}

double contrastRatio(const QColor &a, const QColor &b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Sorting by luminance makes the argument order irrelevant. The 0.05 keeps black from dividing
    // by zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ColorScheme ColorScheme::fromSeed(const QColor &seed, Brightness brightness) {
    const Lch lch = lchFromColor(seed);
    const double hue = lch.hue;
    // A pale seed of chroma 10 is raised to 48, while one of 70 keeps its 70. The seed's own tone
    // is not used, so primary need not equal the seed.
    const TonalPalette primaryP(hue, std::max(lch.chroma, 48.0));
    const TonalPalette secondaryP(hue, 16.0);
    const TonalPalette tertiaryP(hue + 60.0, 24.0);
    const TonalPalette neutralP(hue, 4.0);
    const TonalPalette neutralVariantP(hue, 8.0);
    // Independent of the seed, so error colours are the same in every scheme of one brightness.
    const TonalPalette errorP(25.0, 84.0);

    const bool dark = brightness == Brightness::dark;
    // Tone of a role: the light scheme's value, or the dark scheme's.
    auto t = [dark](double light, double darkTone) { return dark ? darkTone : light; };

    ColorScheme s;
    s.brightness = brightness;

    s.primary = primaryP.tone(t(40, 80));
    s.onPrimary = primaryP.tone(t(100, 20));
    s.primaryContainer = primaryP.tone(t(90, 30));
    s.onPrimaryContainer = primaryP.tone(t(10, 90));

    s.secondary = secondaryP.tone(t(40, 80));
    s.onSecondary = secondaryP.tone(t(100, 20));
    s.secondaryContainer = secondaryP.tone(t(90, 30));
    s.onSecondaryContainer = secondaryP.tone(t(10, 90));

    s.tertiary = tertiaryP.tone(t(40, 80));
    s.onTertiary = tertiaryP.tone(t(100, 20));
    s.tertiaryContainer = tertiaryP.tone(t(90, 30));
    s.onTertiaryContainer = tertiaryP.tone(t(10, 90));

    s.error = errorP.tone(t(40, 80));
    s.onError = errorP.tone(t(100, 20));
    s.errorContainer = errorP.tone(t(90, 30));
    s.onErrorContainer = errorP.tone(t(10, 90));

    s.surface = neutralP.tone(t(98, 6));
    s.onSurface = neutralP.tone(t(10, 90));
    // Copies, so surface and onSurface must be set before these two lines.
    s.background = s.surface;
    s.onBackground = s.onSurface;
    s.surfaceVariant = neutralVariantP.tone(t(90, 30));
    s.onSurfaceVariant = neutralVariantP.tone(t(30, 80));
    s.surfaceDim = neutralP.tone(t(87, 6));
    s.surfaceBright = neutralP.tone(t(98, 24));
    // From lowest to highest the containers darken in the light scheme (100 to 90) and lighten in
    // the dark one (4 to 22).
    s.surfaceContainerLowest = neutralP.tone(t(100, 4));
    s.surfaceContainerLow = neutralP.tone(t(96, 10));
    s.surfaceContainer = neutralP.tone(t(94, 12));
    s.surfaceContainerHigh = neutralP.tone(t(92, 17));
    s.surfaceContainerHighest = neutralP.tone(t(90, 22));
    s.surfaceTint = s.primary;

    s.outline = neutralVariantP.tone(t(50, 60));
    s.outlineVariant = neutralVariantP.tone(t(80, 30));
    s.shadow = neutralP.tone(0);
    s.scrim = neutralP.tone(0);
    // The inverse roles take tones from the opposite end: inversePrimary is 80 / 40 where primary
    // is 40 / 80.
    s.inverseSurface = neutralP.tone(t(20, 90));
    s.onInverseSurface = neutralP.tone(t(95, 20));
    s.inversePrimary = primaryP.tone(t(80, 40));
    return s;
}

namespace {
// Visits the colours in a fixed order for operator== and qHash(). A colour field added to
// ColorScheme must be listed here too, or schemes that differ only in it compare equal. Brightness
// is not visited; both callers handle it themselves.
template <class Fn> void forEachColor(const ColorScheme &s, Fn &&fn) {
    for (const QColor *c : {&s.primary,
                            &s.onPrimary,
                            &s.primaryContainer,
                            &s.onPrimaryContainer,
                            &s.secondary,
                            &s.onSecondary,
                            &s.secondaryContainer,
                            &s.onSecondaryContainer,
                            &s.tertiary,
                            &s.onTertiary,
                            &s.tertiaryContainer,
                            &s.onTertiaryContainer,
                            &s.error,
                            &s.onError,
                            &s.errorContainer,
                            &s.onErrorContainer,
                            &s.background,
                            &s.onBackground,
                            &s.surface,
                            &s.onSurface,
                            &s.surfaceVariant,
                            &s.onSurfaceVariant,
                            &s.surfaceDim,
                            &s.surfaceBright,
                            &s.surfaceContainerLowest,
                            &s.surfaceContainerLow,
                            &s.surfaceContainer,
                            &s.surfaceContainerHigh,
                            &s.surfaceContainerHighest,
                            &s.surfaceTint,
                            &s.outline,
                            &s.outlineVariant,
                            &s.shadow,
                            &s.scrim,
                            &s.inverseSurface,
                            &s.onInverseSurface,
                            &s.inversePrimary})
        fn(*c);
}
} // namespace

// Compares 8-bit RGBA values, the same data that qHash() uses, so equal schemes get equal hashes.
bool operator==(const ColorScheme &a, const ColorScheme &b) {
    if (a.brightness != b.brightness)
        return false;
    QList<QRgb> left;
    QList<QRgb> right;
    forEachColor(a, [&](const QColor &c) { left.append(c.rgba()); });
    forEachColor(b, [&](const QColor &c) { right.append(c.rgba()); });
    return left == right;
}

size_t qHash(const ColorScheme &scheme, size_t seed) {
    // The leading :: is needed: inside tw the qHash() for ColorScheme hides Qt's global overloads.
    // Multiplying by 31 below makes the hash depend on the order of the colours.
    size_t h = ::qHash(int(scheme.brightness), seed);
    forEachColor(scheme, [&](const QColor &c) { h = h * 31 + ::qHash(c.rgba()); });
    return h;
}

} // namespace tw
