/*
 * Builds the ordered font family list for a locale from one fixed set of faces per platform. Every
 * list holds the same faces; the locale only decides whether a CJK face moves to the front.
 */
#include "l10n/ui_font_families.h"

#include "l10n/app_localizations.h"

#include <array>

namespace tw {

namespace {

struct FontFaces {
    const char *latin;
    // One face per CJK locale, in the order of kCjkLocales.
    std::array<const char *, 4> cjk;
    const char *persian;
    const char *emoji;
};

// The index of a locale here selects its face in FontFaces::cjk, so both orders must change
// together.
constexpr std::array<const char *, 4> kCjkLocales{"ja", "ko", "zh_CN", "zh_TW"};

constexpr FontFaces kWindowsFaces{
    "Segoe UI",
    {"Yu Gothic UI", "Malgun Gothic", "Microsoft YaHei UI", "Microsoft JhengHei UI"},
    "Segoe UI", // its Arabic covers the Persian letters
    "Segoe UI Emoji"};

constexpr FontFaces kFreeDesktopFaces{
    "Noto Sans",
    {"Noto Sans CJK JP", "Noto Sans CJK KR", "Noto Sans CJK SC", "Noto Sans CJK TC"},
    "Noto Sans Arabic UI",
    "Noto Color Emoji"};

// Skips a family already listed, which keeps the earlier and stronger position.
void appendOnce(QStringList &families, const char *family) {
    const QString name = QString::fromLatin1(family);
    if (!families.contains(name))
        families.append(name);
}

} // namespace

FontPlatform currentFontPlatform() {
#ifdef Q_OS_WIN
    return FontPlatform::windows;
#else
    return FontPlatform::freeDesktop;
#endif
}

QStringList uiFontFamiliesFor(const LocaleId &locale, FontPlatform platform) {
    const FontFaces &faces = platform == FontPlatform::windows ? kWindowsFaces : kFreeDesktopFaces;
    const QString shown = resolveSupportedLocale(locale).textForm();

    QStringList families;
    // For zh_CN on Windows the list becomes Microsoft YaHei UI, Segoe UI, Yu Gothic UI, Malgun
    // Gothic, Microsoft JhengHei UI, Segoe UI Emoji; the repeated YaHei and Segoe UI are dropped.
    for (std::size_t i = 0; i < kCjkLocales.size(); ++i)
        if (shown == QLatin1String(kCjkLocales[i]))
            appendOnce(families, faces.cjk[i]);
    appendOnce(families, faces.latin);
    appendOnce(families, faces.persian);
    for (const char *face : faces.cjk)
        appendOnce(families, face);
    appendOnce(families, faces.emoji);
    return families;
}

} // namespace tw
