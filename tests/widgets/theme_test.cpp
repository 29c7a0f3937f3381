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
#include <QVBoxLayout>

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

// A scope belongs to the widget it was made for: applied again it is the
// same scope with the new scheme, and it ends with the widget, so a widget
// made later (perhaps at the same address) is not under it.
TEST(ThemeTest, AScopeIsUpdatedInPlaceAndEndsWithItsWidget) {
    const ColorScheme green = ColorScheme::fromSeed(QColor(0xFF2E7D32), Brightness::light);
    const ColorScheme dark = ColorScheme::fromSeed(QColor(0xFF1E88E5), Brightness::dark);
    QWidget window;
    auto *outer = new QWidget(&window);
    auto *root = new QWidget(outer);
    auto *inner = new QLabel("inner", root);
    const ThemeScope *outerScope = ThemeScope::apply(outer, dark);
    const ThemeScope *scope = ThemeScope::apply(root, green);
    EXPECT_EQ(ThemeScope::find(inner), scope);
    EXPECT_EQ(ThemeScope::apply(root, dark), scope);
    EXPECT_EQ(colorScheme(inner), dark);

    delete root;
    for (int i = 0; i < 4; ++i) {
        auto *later = new QWidget(&window);
        EXPECT_EQ(ThemeScope::find(later), nullptr);
        auto *laterInOuter = new QWidget(outer);
        EXPECT_EQ(ThemeScope::find(laterInOuter), outerScope);
    }
}

// Qt hands a new application palette down the widget tree, but leaves out
// the widgets under a style sheet (a styled card and all it holds) and any
// widget a style sheet once styled: their texts kept the old theme's colours
// after a switch between light and dark.
TEST(ThemeTest, WidgetsUnderAStyleSheetTakeANewTheme) {
    Theme theme;
    theme.install();
    const ColorScheme light = ColorScheme::fromSeed(QColor(0xFF1E88E5), Brightness::light);
    const ColorScheme dark = ColorScheme::fromSeed(QColor(0xFF1E88E5), Brightness::dark);
    theme.setColorScheme(light);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *card = new QWidget;
    card->setObjectName("card");
    card->setStyleSheet("#card { border-radius: 8px; }");
    auto *inCard = new QLabel("in the card", card);
    // Styled while in the card, before it was ever shown, then moved out.
    auto *movedOut = new QWidget(card);
    auto *movedLabel = new QLabel("moved out", movedOut);
    card->setStyleSheet("#card { border-radius: 12px; }");
    column->addWidget(card);
    auto *plain = new QWidget;
    column->addWidget(plain);
    window.show();
    test::flushEvents();
    auto *plainColumn = new QVBoxLayout(plain);
    plainColumn->addWidget(movedOut);
    test::flushEvents();

    theme.setColorScheme(dark);
    for (QWidget *w : {&window, plain, card, static_cast<QWidget *>(inCard), movedOut,
                       static_cast<QWidget *>(movedLabel)}) {
        SCOPED_TRACE(w->metaObject()->className());
        EXPECT_EQ(w->palette().color(QPalette::WindowText), dark.onSurface);
        EXPECT_EQ(w->palette().color(QPalette::Window), dark.surface);
    }
    theme.setColorScheme(light);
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
