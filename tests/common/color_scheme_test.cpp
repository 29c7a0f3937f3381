/*
 * Checks the conversion between colours and hue, chroma and tone, and the light and dark schemes
 * that are built from a seed colour. The conversion is tested first, because the later tests
 * measure the schemes with the same functions. Contrast and tone rules are tried on each seed of a
 * shared list, while the hue rule has seeds of its own. Tones and hues are compared with a
 * tolerance, black, white and pure red exactly.
 */
#include "common/color_scheme.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tw;

namespace {

// Besides strong colours the list holds grey, white and black, which have no hue to build on and
// lie at the ends of the tone range. The contrast and tone rules must hold for them too.
const QColor kSeeds[] = {QColor(0x8B, 0x45, 0x13), QColor(Qt::blue),  QColor(Qt::green),
                         QColor(Qt::yellow),       QColor(Qt::red),   QColor(0x67, 0x50, 0xA4),
                         QColor(Qt::gray),         QColor(Qt::white), QColor(Qt::black),
                         QColor(0x00, 0xFF, 0xFF)};

// Measures the tone that the finished colour has, which may differ slightly from the tone that was
// asked for.
double toneOf(const QColor &c) {
    return lchFromColor(c).tone;
}

// Takes the shorter way round the circle: 350 and 10 differ by 340, so the result is 20. Both hues
// must lie within one turn of 360 degrees.
double hueDistance(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 360.0 - d);
}

std::string describe(const QColor &seed, Brightness b) {
    return seed.name().toStdString() + (b == Brightness::dark ? " dark" : " light");
}

} // namespace

TEST(ColorScheme, TonesAreKeptThroughGamutMapping) {
    // Highly saturated requests leave sRGB at most tones; the tone must survive.
    for (double hue = 0; hue < 360; hue += 30)
        for (double tone : {5.0, 20.0, 40.0, 50.0, 80.0, 95.0}) {
            // A chroma of 150 is more than sRGB can show at most of these tones. The mapping may
            // give up chroma to fit, but not tone, since contrast depends on tone.
            const QColor c = colorFromLch(hue, 150.0, tone);
            EXPECT_NEAR(toneOf(c), tone, 0.6) << "hue " << hue << " tone " << tone;
        }
    // At the two ends of the tone range only black and white remain, whatever hue and chroma are
    // asked for.
    EXPECT_EQ(colorFromLch(10, 50, 0), QColor(Qt::black));
    EXPECT_EQ(colorFromLch(10, 50, 100), QColor(Qt::white));
}

TEST(ColorScheme, LabRoundTripOfKnownColours) {
    const Lch white = lchFromColor(Qt::white);
    EXPECT_NEAR(white.tone, 100.0, 0.01);
    EXPECT_NEAR(white.chroma, 0.0, 0.01);
    const Lch red = lchFromColor(Qt::red);
    EXPECT_NEAR(red.tone, 53.24, 0.05);
    EXPECT_NEAR(red.hue, 40.0, 0.5);
    // Pure red lies on the edge of sRGB, so this also shows that the gamut mapping leaves a colour
    // alone that just fits.
    EXPECT_EQ(colorFromLch(red.hue, red.chroma, red.tone), QColor(Qt::red));
    // With luminances 0 and 1 the ratio is (1 + 0.05) / (0 + 0.05) = 21. The darker colour comes
    // first here and the result is still 21, not 1/21, so callers needn't sort their arguments.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
}

TEST(ColorScheme, ForegroundRolesKeepReadableContrast) {
    for (const QColor &seed : kSeeds)
        for (Brightness b : {Brightness::light, Brightness::dark}) {
            const auto s = ColorScheme::fromSeed(seed, b);
            // A failure prints the index in this list, from 0 for onPrimary on primary to 13 for
            // primary on surface. Text on surfaceContainerHighest is tried as well, because of the
            // container steps its tone comes closest to that of the text.
            const std::pair<QColor, QColor> pairs[] = {
                {s.onPrimary, s.primary},
                {s.onPrimaryContainer, s.primaryContainer},
                {s.onSecondary, s.secondary},
                {s.onSecondaryContainer, s.secondaryContainer},
                {s.onTertiary, s.tertiary},
                {s.onTertiaryContainer, s.tertiaryContainer},
                {s.onError, s.error},
                {s.onErrorContainer, s.errorContainer},
                {s.onSurface, s.surface},
                {s.onSurfaceVariant, s.surfaceVariant},
                {s.onBackground, s.background},
                {s.onInverseSurface, s.inverseSurface},
                {s.onSurface, s.surfaceContainerHighest},
                {s.primary, s.surface},
            };
            int i = 0;
            for (const auto &[fg, bg] : pairs) {
                // 4.5 is the WCAG minimum for normal text; the outline below is no text and needs
                // only 3.
                EXPECT_GE(contrastRatio(fg, bg), 4.5) << describe(seed, b) << " pair " << i;
                ++i;
            }
            EXPECT_GE(contrastRatio(s.outline, s.surface), 3.0) << describe(seed, b);
        }
}

TEST(ColorScheme, ToneOrderOfSurfacesAndRoles) {
    for (const QColor &seed : kSeeds) {
        const auto light = ColorScheme::fromSeed(seed, Brightness::light);
        const auto dark = ColorScheme::fromSeed(seed, Brightness::dark);
        const std::string name = seed.name().toStdString();

        // Containers step away from the surface: darker in light, lighter in dark.
        const QColor lightSteps[] = {light.surfaceContainerLowest, light.surfaceContainerLow,
                                     light.surfaceContainer, light.surfaceContainerHigh,
                                     light.surfaceContainerHighest};
        const QColor darkSteps[] = {dark.surfaceContainerLowest, dark.surfaceContainerLow,
                                    dark.surfaceContainer, dark.surfaceContainerHigh,
                                    dark.surfaceContainerHighest};
        // Compares each step with the one before it. The comparison is strict, so two steps of
        // equal tone fail as well.
        for (int i = 1; i < 5; ++i) {
            EXPECT_LT(toneOf(lightSteps[i]), toneOf(lightSteps[i - 1]))
                << name << " light step " << i;
            EXPECT_GT(toneOf(darkSteps[i]), toneOf(darkSteps[i - 1])) << name << " dark step " << i;
        }
        EXPECT_LT(toneOf(light.surfaceDim), toneOf(light.surface)) << name;
        EXPECT_GT(toneOf(dark.surfaceBright), toneOf(dark.surface)) << name;

        // Light schemes are light, dark schemes dark; roles sit where they should.
        EXPECT_GT(toneOf(light.surface), 90) << name;
        EXPECT_LT(toneOf(dark.surface), 10) << name;
        // The tolerance of one tone leaves room for rounding to a real colour. The tone is the
        // same for each seed, even black or white.
        EXPECT_NEAR(toneOf(light.primary), 40, 1) << name;
        EXPECT_NEAR(toneOf(dark.primary), 80, 1) << name;
        EXPECT_GT(toneOf(light.primaryContainer), toneOf(light.primary)) << name;
        EXPECT_LT(toneOf(dark.primaryContainer), toneOf(dark.primary)) << name;
        // Each scheme's inverse primary is exactly the other scheme's primary, so a change to one
        // brightness has to be made in both.
        EXPECT_EQ(light.inversePrimary, dark.primary) << name;
        EXPECT_EQ(dark.inversePrimary, light.primary) << name;
        EXPECT_EQ(light.surfaceTint, light.primary) << name;
    }
}

TEST(ColorScheme, PrimaryFollowsTheSeedHue) {
    // These seeds all have a clear hue. A grey has none, and comparing with it would mean nothing.
    for (const QColor &seed :
         {QColor(0x8B, 0x45, 0x13), QColor(Qt::blue), QColor(0x2E, 0x7D, 0x32), QColor(Qt::red)}) {
        const Lch seedLch = lchFromColor(seed);
        for (Brightness b : {Brightness::light, Brightness::dark}) {
            const auto s = ColorScheme::fromSeed(seed, b);
            EXPECT_LT(hueDistance(lchFromColor(s.primary).hue, seedLch.hue), 4.0)
                << describe(seed, b);
            // Secondary is the quieter of the two colours, and the surface below is close to
            // neutral with only a trace of the seed.
            EXPECT_GT(lchFromColor(s.primary).chroma, lchFromColor(s.secondary).chroma)
                << describe(seed, b);
            EXPECT_LT(lchFromColor(s.surface).chroma, 6.0) << describe(seed, b);
        }
    }
}

TEST(ColorScheme, EqualityByValue) {
    const auto a = ColorScheme::fromSeed(QColor(0x8B, 0x45, 0x13), Brightness::light);
    const auto b =
        ColorScheme::fromSeed(QColor(0x8B, 0x45, 0x13, 0x40), Brightness::light); // alpha ignored
    EXPECT_EQ(a, b);
    // Equal schemes must have equal hashes. The reverse isn't promised, so no hashes are compared
    // for the unequal schemes below.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_FALSE(a == ColorScheme::fromSeed(QColor(0x8B, 0x45, 0x13), Brightness::dark));
    EXPECT_FALSE(a == ColorScheme::fromSeed(QColor(Qt::blue), Brightness::light));
}
