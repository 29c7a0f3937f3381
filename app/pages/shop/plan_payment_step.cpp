/*
 * Turns a payment step into the page's arguments, starts the page as a coroutine task and hands
 * that task on, so the caller gets control back without a result.
 */
#include "pages/shop/plan_payment_step.h"

#include "log/common_print.h"
#include "log/spawn_logged.h"

namespace tw {

void openPaymentStep(QWidget *from, const PaymentStep &step, const PaymentPage::Parts &parts,
                     QWidget *fromBar) {
    commonPrint().log(QStringLiteral("opening the payment step for order ") + step.tradeNo);
    QCoro::Task<std::optional<bool>> paying = PaymentPage::open(
        from, PaymentArgs{step.tradeNo, step.couponCode, step.price, step.discountedPrice}, parts,
        fromBar);
    spawnLogged(ignoringResult(std::move(paying)), QStringLiteral("the payment page"));
}

} // namespace tw
