// The families of the app's font per interface language. Han characters that
// Japanese, Korean and the two Chinese scripts share are drawn differently in
// each region, so the face of the language in effect must come first; the other
// faces follow as fallbacks for texts in other scripts (the language names, Persian
// words, emoji in server names).
#pragma once

#include "l10n/locale_id.h"

#include <QStringList>

namespace tw {

enum class FontPlatform {
    windows,     // the faces Windows ships
    freeDesktop, // the Noto faces the Linux build installs (scripts/install-deps.sh)
};

// The platform this program runs on.
FontPlatform currentFontPlatform();

// The app font's families in fallback order for the locale the interface shows
// (resolved with resolveSupportedLocale): for ja, ko, zh_CN and zh_TW that
// language's CJK face first, then the Latin UI face; otherwise the Latin UI face
// first. The Persian face, the remaining CJK faces and the emoji face follow.
// applyToolkitLocale sets the application font from it; the UI kit's text theme
// takes its families from here as well.
QStringList uiFontFamiliesFor(const LocaleId &locale,
                              FontPlatform platform = currentFontPlatform());

} // namespace tw
