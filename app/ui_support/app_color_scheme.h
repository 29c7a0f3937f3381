#pragma once

// The colour scheme of one theme of the app, from the stored theme settings
// and the operating system's accent schemes.

#include "common/color_scheme.h"
#include "models/color_schemes.h"
#include "models/config.h"

#include <cstdint>
#include <optional>

namespace tw {

// With a primary colour (32-bit ARGB) the scheme seeded from it; otherwise the
// system scheme's seed for that brightness, or the default seed.
ColorScheme appColorScheme(Brightness brightness, std::optional<std::int64_t> primaryColor,
                           const ColorSchemes &systemSchemes);

// The brightness a theme mode shows: light and dark as named; system follows
// the operating system (light when it says nothing).
Brightness brightnessForMode(ThemeMode mode, std::optional<Brightness> systemBrightness);

// The scheme the window shows for the settings: appColorScheme of the mode's
// brightness, made pure black when dark and `pureBlack` is set.
ColorScheme themeColorScheme(const ThemeProps &props, std::optional<Brightness> systemBrightness,
                             const ColorSchemes &systemSchemes);

} // namespace tw
