// Every text the kit draws must read on what lies behind it (WCAG AA: 4.5:1,
// 3:1 for large text), for every primary colour the customer can choose, in
// the light, dark and pure-black schemes. The pairs below are the kit's own:
// the palette roles its widgets draw with, the scheme roles its painted
// pieces put text on, the fixed colours of status texts, and the messages on
// their coloured cards as drawn.

#include "common/color_scheme.h"
#include "rendered_contrast.h"
#include "ui_support/app_color_scheme.h"
#include "ui_support/color_ext.h"
#include "ui_support/readable_colour.h"
#include "ui_support/theme_colors.h"
#include "widgets/buttons.h"
#include "widgets/motion.h"
#include "widgets/theme.h"
#include "widgets/transient_message.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <vector>

namespace tw {
namespace {

struct NamedScheme {
    QString name;
    ColorScheme scheme;
};

std::vector<NamedScheme> everyScheme() {
    std::vector<NamedScheme> out;
    for (const auto &choice : themeColorChoices()) {
        const QString seed =
            choice ? QString::number(quint32(*choice), 16) : QStringLiteral("default");
        const ColorScheme light = appColorScheme(Brightness::light, choice, {});
        const ColorScheme dark = appColorScheme(Brightness::dark, choice, {});
        out.push_back({seed + QStringLiteral(" light"), light});
        out.push_back({seed + QStringLiteral(" dark"), dark});
        out.push_back({seed + QStringLiteral(" pure black"), toPureBlack(dark, true)});
    }
    return out;
}

struct Pair {
    const char *what;
    QColor text;
    QColor behind;
    TextSize size = TextSize::normal;
};

void expectReadable(const QString &scheme, const std::vector<Pair> &pairs) {
    for (const Pair &pair : pairs) {
        const double ratio = contrastRatio(pair.text, pair.behind);
        EXPECT_GE(ratio, requiredContrast(pair.size))
            << scheme.toStdString() << ": " << pair.what << " " << pair.text.name().toStdString()
            << " on " << pair.behind.name().toStdString();
    }
}

TEST(KitContrast, ThePalettesTextRolesReadOnTheirBackgrounds) {
    for (const NamedScheme &named : everyScheme()) {
        const QPalette palette = paletteForScheme(named.scheme);
        expectReadable(named.name,
                       {
                           {"window text", palette.color(QPalette::WindowText),
                            palette.color(QPalette::Window)},
                           {"text", palette.color(QPalette::Text), palette.color(QPalette::Base)},
                           {"button text", palette.color(QPalette::ButtonText),
                            palette.color(QPalette::Button)},
                           {"highlighted text", palette.color(QPalette::HighlightedText),
                            palette.color(QPalette::Highlight)},
                           {"tooltip", palette.color(QPalette::ToolTipText),
                            palette.color(QPalette::ToolTipBase)},
                       });
    }
}

TEST(KitContrast, TheSchemeRolesThePaintedPiecesWriteOnRead) {
    for (const NamedScheme &named : everyScheme()) {
        const ColorScheme &s = named.scheme;
        expectReadable(named.name,
                       {
                           {"on-surface", s.onSurface, s.surface},
                           {"muted text", s.onSurfaceVariant, s.surface},
                           {"muted text on a card", s.onSurfaceVariant, s.surfaceContainerLow},
                           {"text on a raised card", s.onSurface, s.surfaceContainerHighest},
                           {"primary text (text buttons, links)", s.primary, s.surface},
                           {"primary text on a card", s.primary, s.surfaceContainerLow},
                           {"error text", s.error, s.surface},
                           {"filled button", s.onPrimary, s.primary},
                           {"tonal button", s.onSecondaryContainer, s.secondaryContainer},
                           {"primary container", s.onPrimaryContainer, s.primaryContainer},
                           {"error container", s.onErrorContainer, s.errorContainer},
                           {"message", s.onInverseSurface, s.inverseSurface},
                           {"message action", s.inversePrimary, s.inverseSurface},
                       });
    }
}

TEST(KitContrast, WhiteOnTheFilledPiecesGivesWayWhereThePrimaryIsLight) {
    // The connect button, the mode pill, the sign-in button and its title are
    // asked for white on the primary: the dark schemes' primary is too light.
    for (const NamedScheme &named : everyScheme()) {
        const ColorScheme &s = named.scheme;
        expectReadable(
            named.name,
            {
                {"label on the primary", whiteOr(s.primary, s.onPrimary), s.primary},
                {"large title on the primary", whiteOr(s.primary, s.onPrimary, TextSize::large),
                 s.primary, TextSize::large},
            });
    }
    const ColorScheme light = appColorScheme(Brightness::light, std::nullopt, {});
    EXPECT_EQ(whiteOr(light.primary, light.onPrimary), QColor(Qt::white))
        << "white stays where it reads";
}

TEST(KitContrast, StatusColoursAreDeepenedOnlyAsFarAsTheCardNeeds) {
    const QColor amber(0xFF, 0xC1, 0x07); // waiting payment
    const QColor green(0x4C, 0xAF, 0x50); // completed
    for (const NamedScheme &named : everyScheme()) {
        const QColor card = named.scheme.surfaceContainerLow;
        for (const QColor &status : {amber, green, named.scheme.primary, named.scheme.error}) {
            const QColor shown = legibleOn(status, card);
            expectReadable(named.name, {{"status text", shown, card}});
            // Same hue, so amber still reads as amber.
            if (shown != status && lchFromColor(shown).chroma > 10) {
                EXPECT_NEAR(lchFromColor(shown).hue, lchFromColor(status).hue, 12.0)
                    << named.name.toStdString() << " " << status.name().toStdString();
            }
        }
    }
    const QColor black(Qt::black);
    EXPECT_EQ(legibleOn(QColor(Qt::white), black), QColor(Qt::white)) << "left alone";
    const QColor deepened = legibleOn(amber, QColor(0xFA, 0xFA, 0xFA));
    EXPECT_LT(contrastRatio(deepened, QColor(0xFA, 0xFA, 0xFA)), 5.2)
        << "no darker than it needs to be";
}

// With TIDEWELL_ALERT_SCREENSHOTS=<folder> it also saves the alerts of the
// default colour (light, dark, pure black) on each status colour, to look at.
TEST(KitContrast, MessagesOnTheStatusColoursDrawTheirTextAndActionReadably) {
    // Drawn by the kit's style, which the test main installs as the app does:
    // the action's text is measured in the pixels, so an ink the button
    // carries but the style passes over shows.
    const QString shots = qEnvironmentVariable("TIDEWELL_ALERT_SCREENSHOTS");
    const QColor red(0xF4, 0x43, 0x36);   // a failure, an expired plan
    const QColor amber(0xFF, 0x98, 0x00); // a warning
    const QColor green(0x2E, 0x7D, 0x32); // a success
    setSystemReducedMotion(true);         // no fade: the card at full opacity
    for (const NamedScheme &named : everyScheme()) {
        QWidget host;
        host.resize(480, 240);
        ThemeScope::apply(&host, named.scheme);
        host.show();
        for (const QColor &fill : {red, amber, green, named.scheme.error, named.scheme.primary}) {
            TransientMessage message;
            message.text = QStringLiteral("Your subscription status is abnormal");
            message.colour = fill;
            message.action = TransientMessage::Action{QStringLiteral("Buy a plan"), [] {}};
            auto *view = new TransientMessageView(message, &host);
            const auto *action = view->findChild<TextButton *>();
            ASSERT_NE(action, nullptr);
            const auto labels = view->findChildren<QLabel *>();
            ASSERT_FALSE(labels.isEmpty());
            const QImage shot = host.grab().toImage();
            if (!shots.isEmpty() && named.name.startsWith(QStringLiteral("default")))
                shot.save(QDir(shots).filePath(named.name + QStringLiteral(" on ") + fill.name() +
                                               QStringLiteral(".png")));
            const QRect actionArea(action->mapTo(&host, QPoint(0, 0)), action->size());
            const QRect textArea(labels.first()->mapTo(&host, QPoint(0, 0)),
                                 labels.first()->size());
            const std::string where = named.name.toStdString() + " on " + fill.name().toStdString();
            EXPECT_GE(test::renderedContrast(shot, textArea, fill),
                      requiredContrast(TextSize::normal))
                << where << ": message text";
            EXPECT_GE(test::renderedContrast(shot, actionArea, fill),
                      requiredContrast(TextSize::normal))
                << where << ": message action";
            delete view;
        }
    }
    setSystemReducedMotion(false);
}

} // namespace
} // namespace tw
