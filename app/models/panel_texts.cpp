/*
 * Fetches localized texts at the moment of each call and keeps no copy, so a text already handed
 * out does not follow a later change of language.
 */
#include "models/panel_texts.h"

#include "l10n/app_localizations.h"

namespace tw {

QString panelUnknownPlanText() {
    return appLocalizations().unknownPlan();
}

QString panelOrderStatusText(qint64 status) {
    const auto &l = appLocalizations();
    switch (status) {
    case 0:
        return l.waitingPayment();
    case 1:
        return l.openingService();
    case 2:
        return l.canceled();
    case 3:
        return l.completed();
    case 4:
        return l.deduction();
    default:
        return l.unknownStatus();
    }
}

} // namespace tw
