#pragma once

// What the plan pages reach outside themselves: the panel client, the
// account's subscription, the present time and the payment step. The
// application registers one for the pages its screens open
// (setShopContext); tests hand their own to the pages.

#include "pages/shop/plan_payment_step.h"

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace tw {

class AccountStates;
class ApiService;

struct ShopContext {
    ApiService *api = nullptr;
    AccountStates *account = nullptr;
    // The present time in Unix seconds (the reset-traffic offer's test).
    std::function<qint64()> nowSeconds;
    // The payment page for a new order (openPaymentStep in the app).
    std::function<void(QWidget *from, const PaymentStep &step)> openPayment;
};

// The context the app's plan pages use; fills in the clock and the payment
// step when they are left empty.
void setShopContext(ShopContext context);
const ShopContext &shopContext();

// The text of a caught failure: the panel client's text for its errors, the
// error's own description otherwise.
QString shopFailureText(const std::exception_ptr &error);

// Pushes `body` in a flat frame titled `title` (with a back button) on the
// nearest navigator of `from`, without waiting for it to close.
void pushShopPage(const QWidget *from, QWidget *body, const QString &title);

} // namespace tw
