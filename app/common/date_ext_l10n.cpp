#include "common/date_ext_l10n.h"

#include "common/date_ext.h"
#include "l10n/app_localizations.h"

namespace tw {

QString lastUpdateTimeDesc(const DateTime &date, const DateTime &now) {
    const AppLocalizations &l10n = appLocalizations();
    const ElapsedWords words{l10n.just(),   l10n.minutes(), l10n.hours(), l10n.days(),
                             l10n.months(), l10n.years(),   l10n.ago()};
    return elapsedText(date, now, words);
}

} // namespace tw
