/*
 * Puts a look on process-wide state (theme colours, toolkit locale, reduced motion), grabs widgets
 * under it and measures the grabs' pixels. A look stays on until resetScreenLook() or the next
 * look replaces it. Both pixel measures convert to RGB32 first, so that images of different
 * formats compare channel by channel.
 */
#include "screen_look.h"

#include "l10n/toolkit_locale.h"
#include "models/color_schemes.h"
#include "ui_support/color_ext.h"
#include "widgets/motion.h"
#include "widgets/theme.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tw::test {

void applyScreenLook(Brightness brightness, const char *locale) {
    theme().install();
    setSystemReducedMotion(true);
    applyToolkitLocale(LocaleId::fromString(QString::fromLatin1(locale)));
    // TIDEWELL_SCREENSHOTS_PURE_BLACK=1 takes the dark looks in pure black.
    const bool pureBlack = brightness == Brightness::dark &&
                           qEnvironmentVariableIsSet("TIDEWELL_SCREENSHOTS_PURE_BLACK");
    // Only whether the variable is set counts: a value of 0 also gives pure black.
    theme().setColorScheme(
        toPureBlack(ColorScheme::fromSeed(QColor::fromRgba(ColorSchemes::kDefaultSeed), brightness),
                    pureBlack));
}

void resetScreenLook() {
    applyToolkitLocale(LocaleId::fromString(QStringLiteral("en")));
    theme().setColorScheme(
        ColorScheme::fromSeed(QColor::fromRgba(ColorSchemes::kDefaultSeed), Brightness::light));
    setSystemReducedMotion(false);
}

QString screenshotFolder(const char *variable) {
    return qEnvironmentVariable(variable);
}

QString binScreenshotFolder() {
    // Without the variable, bin is taken from the working directory. The ".." stays in the
    // returned path.
    return QDir(qEnvironmentVariable("TIDEWELL_TEST_BIN_DIR", QStringLiteral("bin")))
        .absoluteFilePath(QStringLiteral("../screenshots"));
}

QImage saveScreenshot(QWidget &widget, const QString &folder, const QString &fileName) {
    const QImage image = widget.grab().toImage();
    EXPECT_FALSE(image.isNull()) << fileName.toStdString();
    // EXPECT does not end the test, so a null grab has to leave here before the save.
    if (folder.isEmpty() || image.isNull())
        return image;
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(QDir(folder).filePath(fileName))) << fileName.toStdString();
    return image;
}

int pixelsNear(const QImage &image, const QColor &colour, int tolerance) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb pixel = rgb.pixel(x, y);
            // Both ends count: at tolerance 16, a red of 200 matches 184 to 216.
            if (std::abs(qRed(pixel) - colour.red()) <= tolerance &&
                std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
                std::abs(qBlue(pixel) - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}

double differingShare(const QImage &a, const QImage &b, int tolerance) {
    // The loops read both images at the same coordinates, so sizes must match first.
    if (a.size() != b.size())
        return 1.0;
    const QImage ra = a.convertToFormat(QImage::Format_RGB32);
    const QImage rb = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int y = 0; y < ra.height(); ++y) {
        for (int x = 0; x < ra.width(); ++x) {
            const QRgb pa = ra.pixel(x, y);
            const QRgb pb = rb.pixel(x, y);
            // One channel over the tolerance is enough; at 8, a difference of exactly 8 still
            // passes as equal.
            if (std::abs(qRed(pa) - qRed(pb)) > tolerance ||
                std::abs(qGreen(pa) - qGreen(pb)) > tolerance ||
                std::abs(qBlue(pa) - qBlue(pb)) > tolerance)
                ++differing;
        }
    }
    // Two null images have equal sizes and get this far; 1.0 avoids dividing zero by zero.
    return ra.isNull() ? 1.0 : double(differing) / double(ra.width() * ra.height());
}

} // namespace tw::test
