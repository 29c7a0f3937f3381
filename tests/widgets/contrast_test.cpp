// Every text of the kit's pieces reads against what is behind it (WCAG AA:
// 4.5:1, 3:1 for large text) in the light, dark and pure black schemes of the
// default seed.

#include "contrast.h"
#include "widgets_test_support.h"

#include "common/color_scheme.h"
#include "models/color_schemes.h"
#include "ui_support/color_ext.h"
#include "widgets/buttons.h"
#include "widgets/theme.h"
#include "widgets/transient_message.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

namespace tw {
namespace {

constexpr double kText = 4.5;

struct NamedScheme {
    const char *name;
    ColorScheme scheme;
};

QList<NamedScheme> schemes() {
    const QColor seed = QColor::fromRgba(ColorSchemes::kDefaultSeed);
    const ColorScheme dark = ColorScheme::fromSeed(seed, Brightness::dark);
    return {{"light", ColorScheme::fromSeed(seed, Brightness::light)},
            {"dark", dark},
            {"pure black", toPureBlack(dark, true)}};
}

// The texts the kit paints on the scheme's roles.
TEST(KitContrast, TextsOnTheSchemesRolesReadInEveryScheme) {
    for (const NamedScheme &s : schemes()) {
        const ColorScheme &c = s.scheme;
        const struct {
            const char *piece;
            QColor text, behind;
        } pairs[] = {
            {"filled button", c.onPrimary, c.primary},
            {"text button", c.primary, c.surface},
            {"body text", c.onSurface, c.surface},
            {"secondary text", c.onSurfaceVariant, c.surface},
            {"card text", c.onSurfaceVariant, c.surfaceContainerLow},
            {"error text", c.error, c.surface},
            {"error box", c.onErrorContainer, c.errorContainer},
            {"tonal button", c.onSecondaryContainer, c.secondaryContainer},
            {"primary container", c.onPrimaryContainer, c.primaryContainer},
            {"message", c.onInverseSurface, c.inverseSurface},
            {"message action", c.inversePrimary, c.inverseSurface},
        };
        for (const auto &p : pairs)
            EXPECT_GE(test::contrastRatio(p.text, p.behind), kText) << s.name << ": " << p.piece;
    }
}

// A message on a colour of its own (the red alert, the green success) draws
// its text and its action in white or black, whichever reads on it.
TEST(KitContrast, AMessagesTextAndActionReadOnItsOwnColour) {
    for (const NamedScheme &s : schemes()) {
        QWidget host;
        host.resize(400, 300);
        ThemeScope::apply(&host, s.scheme);
        for (const std::optional<QColor> &colour :
             {std::optional<QColor>(), std::optional<QColor>(QColor::fromRgba(0xFFF44336)),
              std::optional<QColor>(QColor::fromRgba(0xFF4CAF50))}) {
            TransientMessageView view(
                {.text = QStringLiteral("Plan expired"),
                 .colour = colour,
                 .action = TransientMessage::Action{QStringLiteral("Buy a plan"), {}}},
                &host);
            const QColor behind = colour.value_or(s.scheme.inverseSurface);
            ASSERT_TRUE(view.actionButton());
            const QColor action = view.actionButton()->palette().color(QPalette::ButtonText);
            const QLabel *text = view.findChild<QLabel *>();
            ASSERT_TRUE(text);
            EXPECT_GE(test::contrastRatio(text->palette().color(QPalette::WindowText), behind),
                      kText)
                << s.name << " " << behind.name().toStdString();
            // The button's label is 14 px medium: not large text.
            EXPECT_GE(test::contrastRatio(action, behind), kText)
                << s.name << " " << behind.name().toStdString();
        }
    }
}

} // namespace
} // namespace tw
