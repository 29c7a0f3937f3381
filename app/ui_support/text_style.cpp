/*
 * Builds the theme's type scale and derives variants of single styles. The derivations work on a
 * copy, so the style passed in stays as it was. The scale resolves its font families once for the
 * locale and gives that list to each of its styles, none of which carries a colour.
 */
#include "ui_support/text_style.h"

#include "ui_support/color_ext.h"

#include "l10n/locale_id.h"
#include "l10n/ui_font_families.h"

namespace tw {

TextStyle toLight(const TextStyle &style) {
    TextStyle out = style;
    // The argument is a QColor, so the call picks the colour overload and does not come back here.
    if (out.color)
        out.color = tw::toLight(*out.color);
    return out;
}

TextStyle toBold(const TextStyle &style) {
    TextStyle out = style;
    out.font.setWeight(QFont::Bold);
    return out;
}

TextStyle adjustSize(const TextStyle &style, int delta) {
    TextStyle out = style;
    // Needs a font sized in pixels, as pixelSize() is -1 for one sized in points. 14 with a delta
    // of -2 gives 12; Qt ignores a result of zero or less.
    out.font.setPixelSize(style.font.pixelSize() + delta);
    return out;
}

QStringList interfaceFontFamilies(const QString &localeName) {
    // The language's own list: its CJK face leads, so Han text takes that
    // region's forms rather than a fallback face Qt settled on earlier.
    const std::optional<LocaleId> locale =
        localeName.isEmpty() ? std::nullopt : LocaleId::fromString(localeName);
    return uiFontFamiliesFor(locale.value_or(LocaleId::system()));
}

TextTheme TextTheme::standard(const QString &localeName) {
    const QStringList families = interfaceFontFamilies(localeName);
    auto style = [&families](int pixels, QFont::Weight weight) {
        QFont font;
        font.setFamilies(families);
        font.setPixelSize(pixels);
        font.setWeight(weight);
        return TextStyle{font, std::nullopt};
    };
    TextTheme theme;
    theme.headlineSmall = style(24, QFont::Normal);
    theme.titleLarge = style(22, QFont::Normal);
    theme.titleMedium = style(16, QFont::Medium);
    theme.titleSmall = style(14, QFont::Medium);
    theme.bodyLarge = style(16, QFont::Normal);
    theme.bodyMedium = style(14, QFont::Normal);
    theme.bodySmall = style(12, QFont::Normal);
    theme.labelLarge = style(14, QFont::Medium);
    theme.labelMedium = style(12, QFont::Medium);
    theme.labelSmall = style(11, QFont::Medium);
    return theme;
}

} // namespace tw
