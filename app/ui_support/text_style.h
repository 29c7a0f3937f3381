#pragma once

// Text styles of the UI kit: a font with an optional colour, and the type
// scale of the app's theme in logical pixels.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

namespace tw {

struct TextStyle {
    QFont font;
    std::optional<QColor> color; // none: the colour of the place it is drawn in

    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

// The style with its colour at opacity 0.8; a style without colour stays so.
TextStyle toLight(const TextStyle &style);
// The style with weight 700.
TextStyle toBold(const TextStyle &style);
// The style with its pixel size grown by `delta`.
TextStyle adjustSize(const TextStyle &style, int delta);

// The type scale (sizes in logical pixels, weight 400 unless noted).
struct TextTheme {
    TextStyle headlineSmall; // 24
    TextStyle titleLarge;    // 22
    TextStyle titleMedium;   // 16, 500
    TextStyle titleSmall;    // 14, 500
    TextStyle bodyLarge;     // 16
    TextStyle bodyMedium;    // 14
    TextStyle bodySmall;     // 12
    TextStyle labelLarge;    // 14, 500
    TextStyle labelMedium;   // 12, 500
    TextStyle labelSmall;    // 11, 500

    // The scale in the interface font with the CJK face of the locale
    // ("ja", "ko", "zh_TW"...) before the others, Persian and emoji fallbacks.
    static TextTheme standard(const QString &localeName = QString());

    friend bool operator==(const TextTheme &, const TextTheme &) = default;
};

// The families of the interface font, best first: the locale's own list
// (uiFontFamiliesFor; the system locale when none is named), so a CJK
// language's face leads and the Persian and emoji faces follow.
QStringList interfaceFontFamilies(const QString &localeName = QString());

} // namespace tw
