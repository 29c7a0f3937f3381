#pragma once

// Colour schemes generated from one seed colour.
//
// How it works
// ------------
// Every colour is addressed by (hue, chroma, tone) in CIE LCh(ab), D65:
//   - tone   = CIELAB lightness L*, 0 (black) .. 100 (white). L* fixes the
//              relative luminance, so the contrast between two tones is known
//              before any hue is chosen: tones 40 and 100 are always at least
//              6:1, tones 10 and 90 about 13:1, whatever the hue;
//   - hue    = the LCh hue angle of the seed;
//   - chroma = colourfulness. When a (hue, chroma, tone) lies outside sRGB
//              the chroma is reduced (binary search) until it fits; the tone
//              is never changed, so contrast survives gamut mapping.
//
// A TonalPalette is one hue and chroma; its tones are the shades of that hue.
// From a seed come six palettes: primary (seed hue, chroma at least 48),
// secondary (seed hue, 16), tertiary (hue + 60°, 24), neutral (seed hue, 4),
// neutral variant (seed hue, 8) and error (hue 25°, chroma 84). Each role of
// a scheme is one palette at one tone; the light and the dark scheme pick
// mirrored tones (primary 40 / 80, on-primary 100 / 20, containers 90 / 30,
// on-containers 10 / 90, surface 98 / 6 ...), which keeps every "on" colour
// at a contrast of at least 4.5:1 against the colour it sits on.

#include "enum/enum_traits.h"

#include <QColor>
#include <QHashFunctions>

namespace tw {

enum class Brightness { light, dark };

template <> struct EnumTraits<Brightness> {
    static constexpr std::string_view typeName = "Brightness";
    static constexpr EnumEntry<Brightness> entries[] = {
        {Brightness::light, "light"},
        {Brightness::dark, "dark"},
    };
};

// Colour science helpers.
struct Lch {
    double tone = 0;   // L*, 0..100
    double chroma = 0; // C*ab
    double hue = 0;    // degrees, 0..360
};

Lch lchFromColor(const QColor &color);

// The sRGB colour nearest to the request: same tone and hue, chroma reduced
// as far as needed to stay inside the gamut. Opaque.
QColor colorFromLch(double hue, double chroma, double tone);

// WCAG relative luminance and contrast ratio (1..21).
double relativeLuminance(const QColor &color);
double contrastRatio(const QColor &a, const QColor &b);

class TonalPalette {
public:
    TonalPalette() = default;
    TonalPalette(double hue, double chroma)
        : m_hue(hue)
        , m_chroma(chroma) {}

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    QColor tone(double tone) const { return colorFromLch(m_hue, m_chroma, tone); }

private:
    double m_hue = 0;
    double m_chroma = 0;
};

struct ColorScheme {
    Brightness brightness = Brightness::light;

    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;

    QColor background, onBackground;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor surfaceDim, surfaceBright;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer;
    QColor surfaceContainerHigh, surfaceContainerHighest;
    QColor surfaceTint;

    QColor outline, outlineVariant, shadow, scrim;
    QColor inverseSurface, onInverseSurface, inversePrimary;

    // The light or dark scheme of a seed colour (its alpha is ignored).
    static ColorScheme fromSeed(const QColor &seed, Brightness brightness);

    friend bool operator==(const ColorScheme &a, const ColorScheme &b);
};

size_t qHash(const ColorScheme &scheme, size_t seed = 0);

} // namespace tw
