// Colour and text-style helpers, the blur and text measurement.

#include "ui_support/blur_filter.h"
#include "ui_support/color_ext.h"
#include "ui_support/measure.h"
#include "ui_support/text_style.h"

#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <QPainter>

namespace tw {
namespace {

// Runs the colour, text-style, font, blur and measuring helpers on small fixed inputs and checks
// their results by number. The text-style tests begin with a standard TextTheme and look at what a
// helper changes in it or which font families it names. The blur tests draw a white block on a
// transparent image and follow its alpha, so a pixel's alpha tells how much of the block arrived
// there. The last test reads a layout counter in Measure to tell a cached height from a new
// layout.
TEST(ColorExtTest, OpacitiesReplaceTheColoursOpacity) {
    // The input starts at alpha 0.5 to tell replacing from multiplying: toLight must give 0.8,
    // where a product would give 0.5 * 0.8 = 0.4.
    const QColor half = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f);
    struct Case {
        QColor (*fn)(const QColor &);
        double alpha;
    };
    for (const Case &c : {Case{toLight, 0.8}, Case{toLighter, 0.6}, Case{toSoft, 0.15}}) {
        const QColor out = c.fn(half);
        EXPECT_NEAR(out.alphaF(), c.alpha, 0.005);
        EXPECT_EQ(out.rgb(), half.rgb()); // the colour itself stays
    }
}

TEST(ColorExtTest, DarkenLowersLightnessAndStopsAtZero) {
    const QColor grey = QColor::fromHslF(0.5f, 0.4f, 0.5f, 0.7f);
    const QColor darker = darken(grey);
    // 0.5 down to 0.45 fits both a step of 0.05 and a factor of 0.9; the 0.03 case below separates
    // them.
    EXPECT_NEAR(darker.toHsl().lightnessF(), 0.45, 0.01);
    EXPECT_NEAR(darker.alphaF(), 0.7, 0.01);
    EXPECT_NEAR(darker.toHsl().hslHueF(), 0.5, 0.02);
    // A fixed step of 0.05 would take 0.03 below zero, so the result is held at 0. A factor of 0.9
    // would leave 0.027 and miss the 1e-6 tolerance.
    EXPECT_NEAR(darken(QColor::fromHslF(0.1f, 0.5f, 0.03f)).toHsl().lightnessF(), 0.0, 1e-6);
    EXPECT_EQ(darken(QColor(Qt::black)).rgb(), QColor(Qt::black).rgb());
}

TEST(ColorExtTest, PureBlackTouchesOnlyTheSurfaces) {
    const ColorScheme dark = ColorScheme::fromSeed(QColor(0xFF8B4513), Brightness::dark);
    EXPECT_EQ(toPureBlack(dark, false), dark);
    const ColorScheme black = toPureBlack(dark, true);
    EXPECT_EQ(black.surface, QColor(Qt::black));
    // The container is not set to black like the surface: it goes one darken step down from its
    // own dark colour.
    EXPECT_EQ(black.surfaceContainer, darken(dark.surfaceContainer));
    EXPECT_EQ(black.primary, dark.primary);
    EXPECT_EQ(black.onSurface, dark.onSurface);
}

TEST(TextStyleTest, ExtensionsChangeOnlyTheirPart) {
    const TextTheme theme = TextTheme::standard();
    EXPECT_EQ(theme.titleLarge.font.pixelSize(), 22);
    EXPECT_EQ(theme.titleMedium.font.weight(), QFont::Medium);
    EXPECT_EQ(theme.labelSmall.font.pixelSize(), 11);
    TextStyle coloured = theme.bodyMedium;
    coloured.color = QColor(10, 20, 30);
    EXPECT_NEAR(toLight(coloured).color->alphaF(), 0.8, 0.005);
    // A style without a colour stays without one; the helper must not make up a colour to fade.
    EXPECT_FALSE(toLight(theme.bodyMedium).color.has_value());
    EXPECT_EQ(toBold(theme.bodyMedium).font.weight(), QFont::Bold);
    // The second argument is a difference, not a new size: 14 + 2 = 16.
    EXPECT_EQ(adjustSize(theme.bodyMedium, 2).font.pixelSize(), 16);
}

TEST(TextStyleTest, CjkFacesFollowTheLocaleAndFallbacksArePresent) {
    const QStringList ja = interfaceFontFamilies("ja");
    const QStringList zh = interfaceFontFamilies("zh_CN");
    // Qt tries a font's families in list order, so the lower index is the face that gets a Han
    // character both fonts have.
    EXPECT_LT(ja.indexOf("Noto Sans CJK JP"), ja.indexOf("Noto Sans CJK SC"));
    EXPECT_LT(zh.indexOf("Noto Sans CJK SC"), zh.indexOf("Noto Sans CJK JP"));
    EXPECT_TRUE(zh.contains("Noto Sans Arabic UI"));
    EXPECT_TRUE(zh.contains("Noto Color Emoji"));
}

// The face Qt draws a Han character with in a font.
QString hanFace(const QFont &font) {
    QTextLayout layout(QString::fromUtf8("\u76f4"), font); // shaped differently per region
    // A QTextLayout has glyph runs only once a line was created between beginLayout and endLayout.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // first() must not be called on an empty list; without a run the empty name simply fails to
    // match the expected face.
    return runs.isEmpty() ? QString() : runs.first().rawFont().familyName();
}

TEST(TextStyleTest, HanTextTakesTheRegionalFaceOfEachLanguageAfterEverySwitch) {
    struct Case {
        const char *locale;
        const char *face;
    };
    // Simplified Chinese first: the others must not keep its forms.
    const QList<Case> cases{{"zh_CN", "Noto Sans CJK SC"}, {"ja", "Noto Sans CJK JP"},
                            {"ko", "Noto Sans CJK KR"},    {"zh_TW", "Noto Sans CJK TC"},
                            {"ja", "Noto Sans CJK JP"},    {"zh_CN", "Noto Sans CJK SC"}};
    // ja and zh_CN come up a second time after other languages, so a face remembered from an
    // earlier turn would show as a mismatch.
    for (const Case &c : cases) {
        const TextTheme theme = TextTheme::standard(QString::fromLatin1(c.locale));
        for (const TextStyle *style :
             {&theme.titleLarge, &theme.headlineSmall, &theme.bodyMedium, &theme.labelLarge})
            EXPECT_EQ(hanFace(style->font), QString::fromLatin1(c.face)) << c.locale;
    }
}

// The block reaches from `dot` right and down by `size` pixels and has to fit in the image. White
// at full opacity gives each of its pixels alpha 255.
QImage dotImage(int width, int height, QPoint dot, int size = 1) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixelColor(dot + QPoint(x, y), Qt::white);
    return image;
}

// Adds up alpha alone, which is enough for white on transparent: an 8 by 8 block sums to 64 * 255
// = 16320.
qint64 channelSum(const QImage &image) {
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

TEST(BlurFilterTest, FlatStaysFlatAndTheTotalIsKeptAtTheEdges) {
    QImage flat(40, 30, QImage::Format_ARGB32_Premultiplied);
    flat.fill(QColor(100, 150, 200));
    flat.setDevicePixelRatio(2);
    const QImage blurred = filter.apply(flat);
    EXPECT_EQ(blurred.size(), flat.size());
    EXPECT_EQ(blurred.devicePixelRatio(), 2);
    // Two opposite corners and one inner pixel: at the corners the blur reaches past the image,
    // and taking transparent pixels from there would darken them.
    for (const QPoint p : {QPoint(0, 0), QPoint(39, 29), QPoint(20, 15)})
        EXPECT_EQ(blurred.pixelColor(p).rgb(), QColor(100, 150, 200).rgb())
            << p.x() << "," << p.y();
    // A block in a corner keeps as much of itself as one in the middle: the
    // mirrored edges send back what would spill over.
    const QImage corner = dotImage(80, 80, QPoint(0, 0), 8);
    const QImage middle = dotImage(80, 80, QPoint(36, 36), 8);
    const QImage spread = filter.apply(corner);
    const double input = double(channelSum(corner));
    // 2% of 16320 is about 326, room for the rounding of many faint pixels but not for a lost
    // edge.
    EXPECT_NEAR(double(channelSum(spread)), input, input * 0.02);
    EXPECT_NEAR(double(channelSum(spread)), double(channelSum(filter.apply(middle))), input * 0.01);
    EXPECT_GT(qAlpha(spread.pixel(0, 0)), qAlpha(spread.pixel(12, 12)));
    EXPECT_GT(qAlpha(spread.pixel(16, 0)), 0); // reached beyond the block
    EXPECT_EQ(qAlpha(spread.pixel(60, 60)), 0);
}

TEST(BlurFilterTest, SpreadsWithSigmaFive) {
    const QImage dot = dotImage(81, 1, QPoint(40, 0));
    const QImage spread = BlurFilter{5, 0}.apply(dot);
    // The ratio of neighbours one sigma apart follows exp(-1/2).
    const double centre = qAlpha(spread.pixel(40, 0));
    const double oneSigma = qAlpha(spread.pixel(45, 0));
    // The centre is the divisor below, so a zero here has to end the test.
    ASSERT_GT(centre, 0);
    // exp(-1/2) is about 0.607. The peak of a sigma 5 curve is about 0.08 * 255 = 20 levels, so
    // one level of rounding already moves the ratio by 0.05.
    EXPECT_NEAR(oneSigma / centre, std::exp(-0.5), 0.08);
    EXPECT_EQ(qAlpha(spread.pixel(45, 0)), qAlpha(spread.pixel(35, 0)));
}

TEST(MeasureTest, MeasuresLinesOnceAndTextByItsStyle) {
    Measure measure(TextTheme::standard());
    const double height = measure.bodyMediumHeight();
    EXPECT_GT(height, 10);
    // Read before the second bodyMediumHeight call, so a repeated layout there would also upset
    // the count of two more below.
    const int afterFirst = measure.layoutCount();
    EXPECT_EQ(measure.bodyMediumHeight(), height);
    // The two heights are asked for in turn, so a cache that held just the latest one would lay
    // out four times instead of two.
    measure.bodySmallHeight();
    measure.labelSmallHeight();
    measure.bodySmallHeight();
    measure.labelSmallHeight();
    EXPECT_EQ(measure.layoutCount(), afterFirst + 2); // three heights, each measured once
    EXPECT_LT(measure.labelSmallHeight(), measure.bodyMediumHeight());

    const TextTheme &t = measure.textTheme();
    const QSizeF shortText = measure.computeTextSize("Hong Kong", t.bodyMedium);
    const QSizeF longText = measure.computeTextSize("Hong Kong 01 · Premium", t.bodyMedium);
    EXPECT_GT(longText.width(), shortText.width());
    const QSizeF wrapped = measure.computeTextSize("Hong Kong 01 · Premium", t.bodyMedium,
                                                   std::nullopt, Qt::LeftToRight, 60);
    EXPECT_LE(wrapped.width(), 60);
    EXPECT_GT(wrapped.height(), shortText.height());
    // With a limit of one line the height stays that of the short text, though the same text at
    // width 60 wrapped above.
    const QSizeF oneLine =
        measure.computeTextSize("Hong Kong 01 · Premium", t.bodyMedium, 1, Qt::LeftToRight, 60);
    EXPECT_DOUBLE_EQ(oneLine.height(), shortText.height());
    Measure scaled(TextTheme::standard(), 2.0);
    // Both calls get the same unscaled style, so the growth comes from the factor 2.0; 1.5 leaves
    // room for glyph widths that don't double exactly.
    EXPECT_GT(scaled.computeTextSize("Hong Kong", t.bodyMedium).width(), shortText.width() * 1.5);
}

} // namespace
} // namespace tw
