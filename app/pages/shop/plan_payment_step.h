#pragma once

// The step after a new order: the payment page for it. Everything that makes
// an order on the plan pages goes through openPaymentStep, so the payment
// page is wired in one place.

#include "pages/shop/payment_page.h"
#include "pages/shop/payment_step.h"

namespace tw {

// Pushes the payment page for the order on the nearest navigator of `from`,
// on top of it, without waiting for its result; `fromBar` is the bar at the
// bottom of `from` that the page's last message stands above.
void openPaymentStep(QWidget *from, const PaymentStep &step, const PaymentPage::Parts &parts,
                     QWidget *fromBar = nullptr);

} // namespace tw
