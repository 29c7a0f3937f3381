/*
 * Makes one locale current for the whole process and answers text requests from it. Loading
 * canonicalises the name, registers its table with the message lookup, then sets the name there
 * and as Qt's default; the accessors read that shared state, which is why a reference obtained
 * earlier also follows a language switch. The remaining functions match a stored or system locale
 * to one that the program lists.
 */
#include "l10n/app_localizations.h"

#include "l10n/locale_names.h"
#include "l10n/locale_registry.h"
#include "l10n/message_lookup.h"
#include "l10n/message_table.h"

#include <QLocale>

namespace tw {

namespace {

// The catalogue has no state of its own: every accessor asks the message
// lookup, so one instance serves every locale.
const AppLocalizations &currentInstance() {
    static const AppLocalizations instance;
    return instance;
}

} // namespace

const AppLocalizations &AppLocalizations::load(const LocaleId &locale) {
    // A present but empty country drops the script as well: zh with script Hant and country ""
    // gives "zh", where textForm would give "zh_Hant".
    const QString name =
        (locale.country && locale.country->isEmpty()) ? locale.language : locale.textForm();
    const QString canonical = l10n::canonicalizedLocale(name);
    // The result is not checked: a name that resolves to no table still becomes current, and reads
    // then fall back to their default texts.
    l10n::initializeMessages(canonical);
    l10n::MessageLookup::instance().setCurrentLocale(canonical);
    // Dates (and numbers) formatted without a locale of their own follow the
    // interface language.
    QLocale::setDefault(QLocale(canonical));
    return currentInstance();
}

const AppLocalizations &AppLocalizations::load(const QLocale &locale) {
    return load(LocaleId::fromQLocale(locale));
}

QString AppLocalizations::text(const QString &key) const {
    return l10n::lookupKey(key);
}

QString AppLocalizations::trafficResetDate(const QString &days) const {
    // The flag, not the number, decides: "21" goes to the counted accessor, while "3.5" fails the
    // conversion and is put into the general text below.
    bool whole = false;
    const qint64 count = days.toLongLong(&whole);
    if (whole)
        return trafficResetDate(std::int64_t(count));
    const QString key = QStringLiteral("trafficResetDate");
    const l10n::MessageTable *english = l10n::generatedTable(l10n::defaultLocaleName());
    // The English message is filled in first and serves as the default; if English lacks the key
    // too, the days text alone is the default.
    const l10n::Message *fallback = english ? english->find(key) : nullptr;
    return l10n::lookupMessage(fallback ? fallback->apply({days}) : days, key, {days});
}

const AppLocalizations &appLocalizations() {
    return currentInstance();
}

QString currentLocaleName() {
    return l10n::MessageLookup::instance().currentLocale();
}

QList<LocaleId> supportedLocales() {
    QList<LocaleId> out;
    // The order of the generated names is kept, which matters to resolveSupportedLocale, where the
    // first match wins.
    for (const QString &name : l10n::generatedLocaleNames())
        if (auto locale = LocaleId::fromString(name))
            out.append(*locale);
    return out;
}

LocaleId resolveSupportedLocale(const std::optional<LocaleId> &chosen) {
    const LocaleId wanted = chosen.value_or(LocaleId::system());
    const QList<LocaleId> supported = supportedLocales();
    // A missing country and an empty one compare as equal here, although LocaleId's own comparison
    // tells them apart.
    const auto countryOf = [](const LocaleId &locale) {
        return locale.country.value_or(QString());
    };
    // The passes go from strict to loose. A stored "zh_Hant_TW" fails this one, since "zh_TW" has
    // no script, and matches in the next by language and country. "zh_HK" fails both and takes the
    // first Chinese entry, "zh_CN".
    for (const LocaleId &locale : supported)
        if (locale.language == wanted.language && locale.script == wanted.script &&
            countryOf(locale) == countryOf(wanted))
            return locale;
    for (const LocaleId &locale : supported)
        if (locale.language == wanted.language && countryOf(locale) == countryOf(wanted))
            return locale;
    for (const LocaleId &locale : supported)
        if (locale.language == wanted.language)
            return locale;
    // An unmatched language takes the first entry of the list; the built-in "en" serves only when
    // the list is empty.
    return supported.value(0, LocaleId{QStringLiteral("en"), {}, std::nullopt});
}

Qt::LayoutDirection layoutDirectionFor(const LocaleId &locale) {
    return locale.language == u"fa" ? Qt::RightToLeft : Qt::LeftToRight;
}

bool AppLocalizationDelegate::isSupported(const LocaleId &locale) const {
    for (const LocaleId &supported : supportedLocales())
        if (supported.language == locale.language)
            return true;
    return false;
}

const AppLocalizations &AppLocalizationDelegate::load(const LocaleId &locale) const {
    return AppLocalizations::load(locale);
}

} // namespace tw
