#pragma once

// The operating system's accent colour schemes, and the theme schemes seeded
// from them.

#include "common/color_scheme.h"
#include "models/record.h"

#include <optional>

namespace tw {

template <> struct JsonCodec<ColorScheme> {
    static Json write(const ColorScheme &s) { return toStd(s.primary.name(QColor::HexArgb)); }
    static ColorScheme read(const Json &j);
    static QString text(const ColorScheme &s);
    static size_t hash(const ColorScheme &s) { return qHash(s); }
};

struct ColorSchemes {
    static constexpr QRgb kDefaultSeed = 0xFF8B4513;

    std::optional<ColorScheme> lightColorScheme;
    std::optional<ColorScheme> darkColorScheme;
    TW_RECORD(ColorSchemes)
    static auto fields() {
        return std::tuple{
            field("lightColorScheme", &ColorSchemes::lightColorScheme),
            field("darkColorScheme", &ColorSchemes::darkColorScheme),
        };
    }

    // The scheme generated for the brightness from the matching system
    // scheme's primary colour, or from kDefaultSeed when there is none.
    ColorScheme getColorSchemeForBrightness(std::optional<Brightness> brightness) const;
};

} // namespace tw
