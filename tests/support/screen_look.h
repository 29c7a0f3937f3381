#pragma once

// What the screenshot tests share: the looks a screen is checked in and the
// saving of a grab. Screenshots are saved only where a folder is named, so an
// ordinary test run writes nothing.

#include "common/color_scheme.h"

#include <QString>

#include <array>

class QColor;
class QImage;
class QWidget;

namespace tw::test {

// One look of a screen: light or dark, in one language.
struct ScreenLook {
    const char *name;
    Brightness brightness;
    const char *locale;
};

// The three looks every screen is looked at in.
inline constexpr std::array<ScreenLook, 3> kScreenLooks{{
    {"light", Brightness::light, "en"},
    {"dark", Brightness::dark, "en"},
    {"fa", Brightness::light, "fa"},
}};

// The app's style in the default scheme of `brightness` (its pure-black
// variant for dark when TIDEWELL_SCREENSHOTS_PURE_BLACK is set), the toolkit
// in `locale` (right to left for Persian), motion reduced so a grab never
// catches a transition half way.
void applyScreenLook(Brightness brightness, const char *locale);
inline void applyScreenLook(const ScreenLook &look) {
    applyScreenLook(look.brightness, look.locale);
}
// Back to English in the default light scheme, motion as the system has it.
void resetScreenLook();

// The folder named by the environment `variable`, else empty (nothing saved).
QString screenshotFolder(const char *variable);
// <bin>/../screenshots, where the Xvfb runs collect the app-level shots.
QString binScreenshotFolder();

// Grabs `widget` (which must draw something) and, when `folder` is not
// empty, saves it there as `fileName`.
QImage saveScreenshot(QWidget &widget, const QString &folder, const QString &fileName);

// How many pixels of `image` lie within `tolerance` of `colour` on every
// channel: whether a grab shows a text or an icon in that colour.
int pixelsNear(const QImage &image, const QColor &colour, int tolerance = 16);

// The share (0..1) of pixels that differ between two grabs by more than
// `tolerance` on some channel; 1 when their sizes differ.
double differingShare(const QImage &a, const QImage &b, int tolerance = 8);

} // namespace tw::test
