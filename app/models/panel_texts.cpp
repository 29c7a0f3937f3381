#include "models/panel_texts.h"

#ifdef TW_HAVE_L10N
#include "l10n/app_localizations.h"
#endif

namespace tw {

#ifdef TW_HAVE_L10N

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

#else

// Builds without the message catalogue show the English texts.
QString panelUnknownPlanText() {
    return QStringLiteral("Unknown plan");
}

QString panelOrderStatusText(qint64 status) {
    switch (status) {
    case 0:
        return QStringLiteral("Waiting payment");
    case 1:
        return QStringLiteral("Opening service");
    case 2:
        return QStringLiteral("Canceled");
    case 3:
        return QStringLiteral("Completed");
    case 4:
        return QStringLiteral("Deduction");
    default:
        return QStringLiteral("Unknown");
    }
}

#endif

} // namespace tw
