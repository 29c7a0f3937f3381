#pragma once

// The step after a new order: the payment page for it. Everything that makes
// an order on the plan pages goes through openPaymentStep, so the payment
// page is wired in one place.

#include <QString>

#include <optional>

class QWidget;

namespace tw {

struct ScreenContext;

// What the payment page is given about a new order: its trade number, the
// coupon code the panel returned (none without a coupon) and the price
// before and after the coupon, in cents.
struct PaymentStep {
    QString tradeNo;
    std::optional<QString> couponCode;
    qint64 price = 0;
    qint64 discountedPrice = 0;
    friend bool operator==(const PaymentStep &, const PaymentStep &) = default;
};

// Pushes the payment page for the order on the nearest navigator of `from`,
// on top of it, without waiting for its result.
void openPaymentStep(QWidget *from, const PaymentStep &step, const ScreenContext &context);

} // namespace tw
