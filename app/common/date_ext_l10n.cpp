#include "common/date_ext_l10n.h"

#include "common/date_ext.h"
#include "l10n/app_localizations.h"

namespace tw {

namespace {

// One whole sentence per unit, so that each language sets the number, the
// unit and "ago" in its own order and with its own blanks.
QString countedAgo(ElapsedUnit unit, std::int64_t count) {
    const AppLocalizations &l = appLocalizations();
    switch (unit) {
    case ElapsedUnit::minutes:
        return l.minutesAgo(count);
    case ElapsedUnit::hours:
        return l.hoursAgo(count);
    case ElapsedUnit::days:
        return l.daysAgo(count);
    case ElapsedUnit::months:
        return l.monthsAgo(count);
    case ElapsedUnit::years:
        return l.yearsAgo(count);
    }
    return l.minutesAgo(count);
}

} // namespace

QString lastUpdateTimeDesc(const DateTime &date, const DateTime &now) {
    return elapsedText(date, now, ElapsedWords{appLocalizations().just(), countedAgo});
}

} // namespace tw
