// The colour scheme of one theme from the stored settings and the system's
// accent schemes.

#include "ui_support/app_color_scheme.h"
#include "ui_support/color_ext.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// Checks how the colour scheme is put together: a stored primary colour is the seed if there is
// one, else the system scheme's primary for that brightness, else a default seed. The theme mode
// settles the brightness first, and pure black is applied to the finished dark scheme. Expected
// schemes are built with ColorScheme::fromSeed and compared whole.
TEST(AppColorSchemeTest, PrimaryColourWinsOverTheSystemSchemes) {
    const ColorSchemes system{ColorScheme::fromSeed(QColor(0xFF1E88E5), Brightness::light),
                              ColorScheme::fromSeed(QColor(0xFF1E88E5), Brightness::dark)};
    const std::int64_t green = 0xFF2E7D32;
    EXPECT_EQ(appColorScheme(Brightness::light, green, system),
              ColorScheme::fromSeed(QColor(0xFF2E7D32), Brightness::light));
    // The system scheme isn't passed through as it is: its primary seeds a new one.
    EXPECT_EQ(appColorScheme(Brightness::dark, std::nullopt, system),
              ColorScheme::fromSeed(system.darkColorScheme->primary, Brightness::dark));
    // No system scheme for the brightness: the default seed.
    EXPECT_EQ(
        appColorScheme(Brightness::dark, std::nullopt, ColorSchemes{}),
        ColorScheme::fromSeed(QColor::fromRgba(ColorSchemes::kDefaultSeed), Brightness::dark));
}

TEST(AppColorSchemeTest, ModesPickTheBrightness) {
    struct Case {
        ThemeMode mode;
        std::optional<Brightness> system;
        Brightness expected;
    };
    // The first two cases set the system against the mode, which must win. With ThemeMode::system
    // and no known brightness the result is light.
    for (const Case &c : {Case{ThemeMode::light, Brightness::dark, Brightness::light},
                          Case{ThemeMode::dark, Brightness::light, Brightness::dark},
                          Case{ThemeMode::system, Brightness::dark, Brightness::dark},
                          Case{ThemeMode::system, std::nullopt, Brightness::light}})
        EXPECT_EQ(brightnessForMode(c.mode, c.system), c.expected);
}

TEST(AppColorSchemeTest, PureBlackAppliesToTheDarkThemeOnly) {
    ThemeProps props;
    props.primaryColor = 0xFF8B4513;
    props.pureBlack = true;
    props.themeMode = ThemeMode::dark;
    EXPECT_EQ(themeColorScheme(props, std::nullopt, {}).surface, QColor(Qt::black));
    props.themeMode = ThemeMode::light;
    // pureBlack is still set here, so the light mode alone has to keep the surface from turning
    // black.
    const ColorScheme light = themeColorScheme(props, std::nullopt, {});
    EXPECT_EQ(light.brightness, Brightness::light);
    EXPECT_NE(light.surface, QColor(Qt::black));
}

} // namespace
} // namespace tw
