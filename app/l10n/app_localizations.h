// The message catalogue: every text of the interface is read through it, one
// accessor per message key (appLocalizations().unknownPlan()). The accessors are
// generated from app/l10n/intl (see docs/l10n.md); keys that are C++ keywords get
// a trailing "_": auto_(), delete_(), register_(). A counted text has one
// accessor that takes the count and gives the whole sentence in the form the
// count asks for (remainingDays(21) is "Остался 21 день, продлите" in Russian).
#pragma once

#include "l10n/locale_id.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QLocale;

namespace tw {

class AppLocalizations {
public:
    // Makes the catalogue of the locale current and returns it. The locale's
    // name (its language alone when its country is present but empty) is
    // canonicalised, its table registered when the program has one, and the name
    // becomes the current locale name, also for date formatting (QLocale's
    // default). A locale without a table shows the English texts.
    static const AppLocalizations &load(const LocaleId &locale);
    static const AppLocalizations &load(const QLocale &locale);

    // The message of a key formed at run time ("action_start", "rule", "zh_CN"):
    // the current table's text, else the English text, else the key itself.
    QString text(const QString &key) const;

    // trafficResetDate(days) with the days as decimal text; a text that is no
    // whole number is put in as it stands, in the language's general form.
    QString trafficResetDate(const QString &days) const;

#include "l10n/app_localizations_accessors.inc"
};

// The current catalogue (English until the first load).
const AppLocalizations &appLocalizations();

// The current locale name that the last load set ("en_US", "zh_CN"); empty
// before the first load.
QString currentLocaleName();

// The locales the app offers, in the order of the language menus: en, fa, ja,
// ko, ru, vi, zh_CN, zh_TW.
QList<LocaleId> supportedLocales();

// The supported locale that the interface shows for a chosen (or, when nothing
// is chosen, the system's) locale: the same language, script and country, else
// the same language and country, else the first of the same language, else
// English.
LocaleId resolveSupportedLocale(const std::optional<LocaleId> &chosen);

// Right-to-left for Persian, left-to-right otherwise.
Qt::LayoutDirection layoutDirectionFor(const LocaleId &locale);

// How the UI asks for the catalogue of the locale in effect.
class AppLocalizationDelegate {
public:
    // True when a supported locale has the same language (script and country
    // ignored, so every Chinese locale is supported).
    bool isSupported(const LocaleId &locale) const;
    const AppLocalizations &load(const LocaleId &locale) const;
    bool shouldReload(const AppLocalizationDelegate &) const { return false; }
};

} // namespace tw
