#pragma once

// The record a new order hands to its payment step, apart from the opener
// (plan_payment_step.h): the widget-free plan detail logic sends it.

#include <QString>

#include <optional>

namespace tw {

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

} // namespace tw
