/*
 * Turns a channel's fee texts and the panel's checkout answer into amounts, display strings and a
 * next step. The private helpers read the texts leniently: a fee that can't be used adds 0 and the
 * trouble never reaches the caller as an error. payAmount chains the helpers, feeLine shows the
 * same two fees as text, and checkoutOutcome stands apart from both. Nothing is kept between
 * calls.
 */
#include "pages/shop/payment_rules.h"

#include "common/bidi_text.h"
#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "models/panel_shop.h"
#include "models/qt_json.h"

#include <cmath>
#include <limits>

namespace tw::payment {

namespace {

// A fee text that names a fee: present, not empty and not exactly "0".
bool namesFee(const std::optional<QString> &text) {
    return text && !text->isEmpty() && *text != QStringLiteral("0");
}

std::optional<qint64> integerOf(const QString &text) {
    return OrderDetail::safeParseInt(Json(toStd(text)));
}

qint64 fixedFee(const PaymentMethod &method) {
    if (!method.handlingFeeFixed)
        return 0;
    return integerOf(*method.handlingFeeFixed).value_or(0);
}

// The fee in whole cents: a total of 1000 at "2.5" gives 25, and 999 gives 24.975, rounded to 25.
qint64 percentFee(qint64 total, const PaymentMethod &method) {
    if (!method.handlingFeePercent)
        return 0;
    bool ok = false;
    const double percent = method.handlingFeePercent->trimmed().toDouble(&ok);
    if (!ok)
        return 0;
    if (!std::isfinite(percent)) {
        commonPrint().log(QStringLiteral("payment: a non-finite fee percent counts as 0"));
        return 0;
    }
    const double fee = double(total) * percent / 100.0;
    // llround is undefined beyond the range of a 64-bit integer.
    constexpr double kLimit = 9.2e18;
    // Even a finite percent can push the product to infinity, so the product is tested as well.
    if (!std::isfinite(fee) || fee >= kLimit || fee <= -kLimit) {
        commonPrint().log(QStringLiteral("payment: a fee beyond 64 bits counts as 0"));
        return 0;
    }
    return qint64(std::llround(fee));
}

qint64 plus(qint64 amount, qint64 fee) {
    qint64 sum = 0;
    // Signed overflow is undefined in C++, so the builtin reports it and the amount comes back
    // without this fee.
    if (__builtin_add_overflow(amount, fee, &sum)) {
        commonPrint().log(QStringLiteral("payment: a sum beyond 64 bits; the fee counts as 0"));
        return amount;
    }
    return sum;
}

} // namespace

QString priceText(std::optional<qint64> cents) {
    if (!cents)
        return appLocalizations().noAvailable();
    // The direction marks go first, so that the test below finds "¥-" at the very start; "¥-12.34"
    // then loses its second character.
    QString text = withoutDirectionMarks(formatPrice(*cents));
    // formatPrice keeps the sign; the page shows magnitudes only (exact also
    // for the smallest 64-bit value, whose negation does not exist).
    if (text.startsWith(QStringLiteral("¥-")))
        text.remove(1, 1);
    return isolatedLeftToRight(text);
}

bool hasFeeLine(const PaymentMethod &method) {
    return method.handlingFeeFixed.has_value() || method.handlingFeePercent.has_value();
}

QString feeLine(const PaymentMethod &method) {
    QStringList parts;
    if (namesFee(method.handlingFeePercent))
        parts << isolatedLeftToRight(*method.handlingFeePercent + QStringLiteral("%"));
    if (namesFee(method.handlingFeeFixed)) {
        // A fixed fee is a text of whole cents, so "100" shows as ¥1.00; one that reads as 0 or
        // not at all is left out.
        const qint64 fixed = integerOf(*method.handlingFeeFixed).value_or(0);
        if (fixed > 0)
            parts << priceText(fixed);
    }
    const QString head = appLocalizations().handlingAmount() + QStringLiteral(": ");
    if (parts.isEmpty())
        return head + appLocalizations().noAvailable();
    // "2.5% + ¥1.00" is one figure: its parts stay in order in Persian too.
    return head + isolatedLeftToRight(parts.join(QStringLiteral(" + ")));
}

qint64 payAmount(qint64 total, const PaymentMethod *method) {
    if (!method)
        return total;
    const qint64 withFixed = plus(total, fixedFee(*method));
    // The percent is taken of the bare total, not of the sum with the fixed fee: 1000 with 100
    // fixed and 2.5% gives 1000 + 100 + 25 = 1125.
    return plus(withFixed, percentFee(total, *method));
}

CheckoutOutcome checkoutOutcome(const Json &answer) {
    const Json none;
    // Both branches are const lvalues, so these are references without a copy, and none must
    // outlive them. The contains test is needed because operator[] on a const object must not be
    // given a missing key.
    const Json &type = answer.is_object() && answer.contains("type") ? answer["type"] : none;
    const Json &data = answer.is_object() && answer.contains("data") ? answer["data"] : none;
    CheckoutOutcome outcome;
    // A text is taken as it is, anything else as its JSON form, so a flag true and a number 1 also
    // match the texts below.
    if (data.is_string())
        outcome.data = fromStd(data.get<std::string>());
    else if (!data.is_null())
        outcome.data = fromStd(data.dump());
    // The data is judged before the type: type 0 with data true is settled, not a QR code.
    if (outcome.data == QStringLiteral("true") || outcome.data == QStringLiteral("1") ||
        outcome.data == QStringLiteral("success")) {
        outcome.kind = CheckoutOutcome::Kind::settled;
        return outcome;
    }
    // An integer as it stands; a text read as an integer; anything else
    // (a real, a flag, nothing) counts as 1, the browser.
    std::optional<bool> isZero;
    if (type.is_number_integer())
        isZero = type.is_number_unsigned() ? type.get<std::uint64_t>() == 0
                                           : type.get<std::int64_t>() == 0;
    else if (type.is_string())
        if (const auto parsed = integerOf(fromStd(type.get<std::string>())))
            isZero = *parsed == 0;
    outcome.kind =
        isZero.value_or(false) ? CheckoutOutcome::Kind::qrCode : CheckoutOutcome::Kind::browser;
    return outcome;
}

} // namespace tw::payment
