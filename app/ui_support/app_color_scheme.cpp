/*
 * Turns stored theme settings into one colour scheme. The mode and the system's brightness settle
 * light or dark first, that brightness then selects or seeds the scheme, and pure black is applied
 * last.
 */
#include "ui_support/app_color_scheme.h"

#include "ui_support/color_ext.h"

namespace tw {

ColorScheme appColorScheme(Brightness brightness, std::optional<std::int64_t> primaryColor,
                           const ColorSchemes &systemSchemes) {
    // The cast keeps the low 32 bits, so 4278190335 and the negative -16776961 both give
    // 0xFF0000FF, opaque blue.
    if (primaryColor)
        return ColorScheme::fromSeed(QColor::fromRgba(QRgb(std::uint32_t(*primaryColor))),
                                     brightness);
    return systemSchemes.getColorSchemeForBrightness(brightness);
}

Brightness brightnessForMode(ThemeMode mode, std::optional<Brightness> systemBrightness) {
    switch (mode) {
    case ThemeMode::light:
        return Brightness::light;
    case ThemeMode::dark:
        return Brightness::dark;
    case ThemeMode::system:
        break;
    }
    // Reached for the system mode, whose case breaks out of the switch.
    return systemBrightness.value_or(Brightness::light);
}

ColorScheme themeColorScheme(const ThemeProps &props, std::optional<Brightness> systemBrightness,
                             const ColorSchemes &systemSchemes) {
    const Brightness brightness = brightnessForMode(props.themeMode, systemBrightness);
    const ColorScheme scheme = appColorScheme(brightness, props.primaryColor, systemSchemes);
    // In light brightness the pureBlack setting is ignored.
    return brightness == Brightness::dark ? toPureBlack(scheme, props.pureBlack) : scheme;
}

} // namespace tw
