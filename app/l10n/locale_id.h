// A locale as the app stores and chooses it: a language code with an optional
// script code and an optional country code ("en", "zh_CN", "zh_Hant_TW").
#pragma once

#include <QString>

#include <optional>

class QLocale;

namespace tw {

struct LocaleId {
    QString language;
    QString script;                 // empty: none
    std::optional<QString> country; // present but empty counts as no country in the text form

    // Language, then script and country where present, joined by "_".
    QString textForm() const;

    // The stored text form back to a locale: "en", "zh_CN" or "zh_Hant_TW";
    // nothing for none or for a text of more than three parts.
    static std::optional<LocaleId> fromString(const std::optional<QString> &text);
    // Language and country of a Qt locale; the C locale gives the language "C".
    static LocaleId fromQLocale(const QLocale &locale);
    // The operating system's current locale.
    static LocaleId system();

    friend bool operator==(const LocaleId &, const LocaleId &) = default;
};

} // namespace tw
