/*
 * Converts a locale between its separate parts, its text joined by underscores and Qt's locale
 * type. The text is positional, so the number of parts decides what each one means.
 */
#include "l10n/locale_id.h"

#include <QLocale>
#include <QStringList>

namespace tw {

QString LocaleId::textForm() const {
    QString out = language;
    if (!script.isEmpty())
        out += u'_' + script;
    if (country && !country->isEmpty())
        out += u'_' + *country;
    return out;
}

std::optional<LocaleId> LocaleId::fromString(const std::optional<QString> &text) {
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(u'_');
    switch (parts.size()) {
    // An empty text splits into one empty part, so it gives a locale with an empty language rather
    // than none.
    case 1:
        return LocaleId{parts[0], {}, std::nullopt};
    // The second of two parts is read as the country, so "zh_CN" gives country CN and no script.
    case 2:
        return LocaleId{parts[0], {}, parts[1]};
    case 3:
        return LocaleId{parts[0], parts[1], parts[2]};
    default:
        return std::nullopt;
    }
}

LocaleId LocaleId::fromQLocale(const QLocale &locale) {
    if (locale.language() == QLocale::C)
        return LocaleId{QStringLiteral("C"), {}, std::nullopt};
    LocaleId id{QLocale::languageToCode(locale.language()), {}, std::nullopt};
    // Without a territory the country stays unset, not empty.
    if (locale.territory() != QLocale::AnyTerritory)
        id.country = QLocale::territoryToCode(locale.territory());
    return id;
}

LocaleId LocaleId::system() {
    return fromQLocale(QLocale::system());
}

} // namespace tw
