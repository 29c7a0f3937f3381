#include "pages/shop/plan_payment_step.h"

#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "pages/shop/shop_context.h"
#include "shell/placeholder_page.h"

namespace tw {

// Until the payment page is built this shows its placeholder; the payment
// page takes its place here (PaymentPage::open with the same four values).
void openPaymentStep(QWidget *from, const PaymentStep &step) {
    commonPrint().log(QStringLiteral("opening the payment step for order ") + step.tradeNo);
    pushShopPage(from, new PlaceholderPage(QStringLiteral("payment")),
                 appLocalizations().orderPayment());
}

} // namespace tw
