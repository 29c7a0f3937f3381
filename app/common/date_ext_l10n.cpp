#include "common/date_ext_l10n.h"

#include "common/date_ext.h"
#include "l10n/app_localizations.h"
#include "l10n/message_lookup.h"
#include "l10n/plural_forms.h"

namespace tw {

namespace {

QString unitWord(ElapsedUnit unit, std::int64_t count) {
    const AppLocalizations &l = appLocalizations();
    // Counted by the rules of the language whose words are shown: English
    // before any load and for a language without a table.
    const l10n::PluralForm form =
        l10n::pluralForm(l10n::countingLocale(QStringLiteral("minutes")), count);
    const auto pick = [form](const QString &one, const QString &few, const QString &other) {
        return form == l10n::PluralForm::one ? one : form == l10n::PluralForm::few ? few : other;
    };
    switch (unit) {
    case ElapsedUnit::minutes:
        return pick(l.minutesOne(), l.minutesFew(), l.minutes());
    case ElapsedUnit::hours:
        return pick(l.hoursOne(), l.hoursFew(), l.hours());
    case ElapsedUnit::days:
        return pick(l.daysOne(), l.daysFew(), l.days());
    case ElapsedUnit::months:
        return pick(l.monthsOne(), l.monthsFew(), l.months());
    case ElapsedUnit::years:
        return pick(l.yearsOne(), l.yearsFew(), l.years());
    }
    return l.minutes();
}

// Languages that write "ago" straight after the unit; every other language
// puts a blank between them. The tables cannot carry that blank in every
// language (theirs have no leading blanks), so it is added here unless the
// table's text already starts with one.
constexpr const char *kJoinedLanguages[] = {"ja", "zh"};

QString agoSeparator(const QString &ago) {
    if (ago.isEmpty() || ago.front().isSpace())
        return QString();
    const QString language = currentLocaleName().section(u'_', 0, 0);
    for (const char *joined : kJoinedLanguages)
        if (language == QLatin1String(joined))
            return QString();
    return QStringLiteral(" ");
}

} // namespace

QString lastUpdateTimeDesc(const DateTime &date, const DateTime &now) {
    const AppLocalizations &l10n = appLocalizations();
    const QString ago = l10n.ago();
    return elapsedText(date, now, ElapsedWords{l10n.just(), unitWord, ago, agoSeparator(ago)});
}

} // namespace tw
