#pragma once

// The few catalogue texts that the panel records carry, read in the current
// language.

#include <QString>

namespace tw {

// The name of a subscription whose plan is unknown ("unknownPlan").
QString panelUnknownPlanText();

// The word for an order status: waitingPayment, openingService, canceled,
// completed, deduction, or unknownStatus for any other value.
QString panelOrderStatusText(qint64 status);

} // namespace tw
