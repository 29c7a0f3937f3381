/*
 * Picks the plural form from the language part of the locale name, so "en_US" counts as "en".
 */
#include "l10n/plural_forms.h"

namespace tw::l10n {

PluralForm pluralForm(const QString &localeName, std::int64_t count) {
    const QString language = localeName.section(u'_', 0, 0).section(u'-', 0, 0).toLower();
    const std::int64_t n = count < 0 ? -count : count;
    if (language == QLatin1String("en"))
        return n == 1 ? PluralForm::one : PluralForm::other;
    if (language == QLatin1String("ru")) {
        const std::int64_t last = n % 10;
        const std::int64_t lastTwo = n % 100;
        if (last == 1 && lastTwo != 11)
            return PluralForm::one;
        // The last two digits keep 12 to 14 out: 22 takes few, 12 falls through to other.
        if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
            return PluralForm::few;
        return PluralForm::other;
    }
    return PluralForm::other;
}

} // namespace tw::l10n
