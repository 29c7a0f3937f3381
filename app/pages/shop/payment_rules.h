#pragma once

// The payment page's sums and texts, apart from any widget: the price text,
// a channel's fee line, the amount to pay with a channel's fees, and what a
// checkout answer asks the page to do next. Money is in whole cents.

#include "models/record.h"

#include <QString>

#include <optional>

namespace tw {

struct PaymentMethod;

namespace payment {

// "¥" and the amount's absolute value with two decimals; the catalogue's
// `noAvailable` for none.
QString priceText(std::optional<qint64> cents);

// "<handlingAmount>: 2.5% + ¥1.00", or "<handlingAmount>: <noAvailable>" when
// neither fee names anything.
QString feeLine(const PaymentMethod &method);
// Whether a card shows a fee line at all.
bool hasFeeLine(const PaymentMethod &method);

// The total with the channel's fixed fee and its percent fee (the product
// rounded half away from zero). A fee that can't be read, a non-finite
// percent, or a fee or sum beyond 64 bits counts as 0 (logged). Without a
// channel, the total.
qint64 payAmount(qint64 total, const PaymentMethod *method);

// What the checkout answer ({"type", "data"}) asks for.
struct CheckoutOutcome {
    enum class Kind { settled, browser, qrCode };
    Kind kind = Kind::browser;
    QString data;
};
CheckoutOutcome checkoutOutcome(const Json &answer);

} // namespace payment
} // namespace tw
