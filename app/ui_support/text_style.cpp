#include "ui_support/text_style.h"

#include "ui_support/color_ext.h"

namespace tw {

TextStyle toLight(const TextStyle &style) {
    TextStyle out = style;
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
    out.font.setPixelSize(style.font.pixelSize() + delta);
    return out;
}

QStringList interfaceFontFamilies(const QString &localeName) {
    // Simplified Chinese first by default: the panel's own texts are Chinese.
    QStringList cjk{QStringLiteral("Microsoft YaHei UI"),    QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("Microsoft JhengHei UI"), QStringLiteral("Noto Sans CJK TC"),
                    QStringLiteral("Yu Gothic UI"),          QStringLiteral("Noto Sans CJK JP"),
                    QStringLiteral("Malgun Gothic"),         QStringLiteral("Noto Sans CJK KR")};
    auto firstPair = [&cjk](int index) {
        const QStringList pair = cjk.mid(index, 2);
        cjk.remove(index, 2);
        cjk = pair + cjk;
    };
    if (localeName.startsWith(QLatin1String("ja")))
        firstPair(4);
    else if (localeName.startsWith(QLatin1String("ko")))
        firstPair(6);
    else if (localeName == QLatin1String("zh_TW") || localeName == QLatin1String("zh_HK") ||
             localeName.contains(QLatin1String("Hant")))
        firstPair(2);

    QStringList families{QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans")};
    families += cjk;
    families += {QStringLiteral("Tahoma"), QStringLiteral("Noto Sans Arabic UI"),
                 QStringLiteral("Noto Naskh Arabic UI"), QStringLiteral("Segoe UI Emoji"),
                 QStringLiteral("Noto Color Emoji")};
    return families;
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
