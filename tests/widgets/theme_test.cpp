// The theme on the application and in subtrees, and its binding to the
// stored settings and the operating system's appearance.

#include "widgets_test_support.h"

#include "platform/os_appearance.h"
#include "ui_support/app_color_scheme.h"
#include "ui_support/os_appearance.h"
#include "widgets/context.h"
#include "widgets/sheets.h"
#include "widgets/theme.h"
#include "widgets/theme_binder.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace tw {
namespace {

TEST(ThemeTest, ThePaletteCarriesTheSchemeAndScopesOverrideIt) {
    Theme theme;
    int changes = 0;
    QObject::connect(&theme, &Theme::changed, [&] { ++changes; });
    const ColorScheme dark = ColorScheme::fromSeed(QColor(0xFF1E88E5), Brightness::dark);
    theme.setColorScheme(dark);
    theme.setColorScheme(dark); // the same: nothing
    EXPECT_EQ(changes, 1);
    const QPalette palette = paletteForScheme(dark);
    EXPECT_EQ(palette.color(QPalette::Window), dark.surface);
    EXPECT_EQ(palette.color(QPalette::WindowText), dark.onSurface);
    EXPECT_EQ(palette.color(QPalette::Highlight), dark.primary);
    EXPECT_NEAR(palette.color(QPalette::Disabled, QPalette::WindowText).alphaF(), 0.38, 0.01);

    QWidget root;
    auto *inner = new QLabel("inner", &root);
    const ColorScheme green = ColorScheme::fromSeed(QColor(0xFF2E7D32), Brightness::light);
    EXPECT_EQ(ThemeScope::find(inner), nullptr);
    ThemeScope::apply(&root, green);
    EXPECT_EQ(colorScheme(inner), green);
    EXPECT_EQ(inner->palette().color(QPalette::Window), green.surface);
}

TEST(ThemeTest, ASideSheetTakesTheSchemeOfWhereItWasOpened) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    test::NavigatorWindow window;
    auto *page = new QWidget;
    auto *scoped = new QLabel("scoped", page);
    window.navigator->setInitialPage(page);
    const ColorScheme green = ColorScheme::fromSeed(QColor(0xFF2E7D32), Brightness::dark);
    ThemeScope::apply(scoped, green);
    test::Pending<std::optional<int>> sheet;
    sheet.start(showModalSideSheet<int>(scoped, new QLabel("body"), 320, true, "Title"));
    auto *route = qobject_cast<ModalRoute *>(window.navigator->topRoute());
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(colorScheme(route->content()), green);
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST(ThemeBinderTest, FollowsTheSettingsAndTheSystem) {
    platform::AppearanceReading reading;
    reading.darkMode = false;
    reading.accentColor = 0xFF0078D4;
    RegistryOsAppearance appearance([&] { return reading; });
    Theme theme;
    ThemeBinder binder(theme, &appearance);
    QList<ColorSchemes> announced;
    QObject::connect(&binder, &ThemeBinder::systemColorSchemesChanged,
                     [&](const ColorSchemes &s) { announced << s; });

    ThemeProps props;
    props.themeMode = ThemeMode::system;
    props.primaryColor = std::nullopt; // the accent colour seeds the theme
    binder.setThemeProps(props);
    EXPECT_EQ(theme.colorScheme(),
              themeColorScheme(props, Brightness::light, appearance.systemColorSchemes()));
    EXPECT_EQ(theme.brightness(), Brightness::light);

    reading.darkMode = true; // the system turns dark
    reading.animationsEnabled = false;
    appearance.refresh();
    EXPECT_EQ(theme.brightness(), Brightness::dark);
    EXPECT_TRUE(reducedMotion());
    EXPECT_TRUE(announced.isEmpty()); // the accent did not change
    reading.accentColor = 0xFF2E7D32;
    appearance.refresh();
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced[0], appearance.systemColorSchemes());

    props.themeMode = ThemeMode::light;
    props.primaryColor = 0xFF8B4513;
    binder.setThemeProps(props);
    EXPECT_EQ(theme.colorScheme(), ColorScheme::fromSeed(QColor(0xFF8B4513), Brightness::light));
    props.themeMode = ThemeMode::dark;
    props.pureBlack = true;
    binder.setThemeProps(props);
    EXPECT_EQ(theme.colorScheme().surface, QColor(Qt::black));
    setSystemReducedMotion(false);
}

} // namespace
} // namespace tw
