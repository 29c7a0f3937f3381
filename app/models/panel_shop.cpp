#include "models/panel_shop.h"

#include "common/bidi_text.h"
#include "common/num_ext.h"
#include "models/panel_convert.h"
#include "models/panel_texts.h"

#include <cmath>
#include <limits>

namespace tw {

namespace {

// A text member: a text unchanged, another non-null value its text form.
QString textMember(const Json &v) {
    if (v.is_null())
        return {};
    return jsonTextForm(v);
}

} // namespace

// --- coupon -----------------------------------------------------------------

Coupon Coupon::readJson(const Json &j) {
    if (!j.is_object())
        throwNotAnObject("Coupon", j);
    const Json &limits = jsonAt(j, "limit_plan_ids");
    if (!limits.is_null() && !limits.is_array())
        throwWrongType(JsonKind::list, limits);
    Coupon c;
    c.code = textMember(jsonAt(j, "code"));
    c.name = textMember(jsonAt(j, "name"));
    c.type = PlanInt::safeIntFromJson(jsonAt(j, "type")).value_or(0);
    c.value = PlanInt::safeIntFromJson(jsonAt(j, "value")).value_or(0);
    return c;
}

namespace {

// The panel's numbers are not bounded: a price or a coupon value near the
// 64-bit limits must give a clamped price, not an overflow.
qint64 clampToPrice(__int128 v) {
    if (v < 0)
        return 0;
    if (v > __int128(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return qint64(v);
}

} // namespace

qint64 Coupon::calculateDiscountedPrice(qint64 price) const {
    if (type == 1)
        return clampToPrice(__int128(price) - value);
    if (type == 2) {
        // The hundredth rounded half away from zero, in integers: the same as
        // rounding the quotient in double precision wherever that is exact,
        // and still exact for products beyond 2^53.
        const __int128 product = __int128(price) * (__int128(100) - value);
        if (product <= 0)
            return 0;
        return clampToPrice((product + 50) / 100);
    }
    return price;
}

QString Coupon::getDiscountDescription() const {
    if (type == 1)
        // exact, where a double would round large values
        return isolatedLeftToRight(u'-' + withoutDirectionMarks(formatPrice(value)));
    if (type == 2)
        // 100 - value, exact over the whole 64-bit range of value.
        return (value <= 100 ? QString::number(quint64(100) - quint64(value))
                             : QString::number(100 - value)) +
               QStringLiteral("折");
    return {};
}

// --- payment ----------------------------------------------------------------

std::optional<qint64> OrderDetail::safeParseInt(const Json &v) {
    if (v.is_number())
        return numberToInt(v);
    if (v.is_string())
        return parseDecimalInt(jsonString(v));
    return std::nullopt;
}

std::optional<QString> OrderDetail::safeParseString(const Json &v) {
    if (v.is_null())
        return std::nullopt;
    return jsonTextForm(v);
}

PaymentMethod PaymentMethod::readJson(const Json &j) {
    if (!j.is_object())
        throwNotAnObject("PaymentMethod", j);
    PaymentMethod m;
    m.id = OrderDetail::safeParseInt(jsonAt(j, "id")).value_or(0);
    m.name = OrderDetail::safeParseString(jsonAt(j, "name")).value_or(QString());
    (void)OrderDetail::safeParseString(jsonAt(j, "payment"));
    m.icon = OrderDetail::safeParseString(jsonAt(j, "icon"));
    m.handlingFeeFixed = OrderDetail::safeParseString(jsonAt(j, "handling_fee_fixed"));
    m.handlingFeePercent = OrderDetail::safeParseString(jsonAt(j, "handling_fee_percent"));
    return m;
}

OrderDetail OrderDetail::readJson(const Json &j) {
    if (!j.is_object())
        throwNotAnObject("OrderDetail", j);
    const Json &surplusIds = jsonAt(j, "surplus_order_ids");
    if (!surplusIds.is_null() && !surplusIds.is_array())
        throwWrongType(JsonKind::list, surplusIds);
    const Json &plan = jsonAt(j, "plan");
    if (!plan.is_null() && !plan.is_object())
        throwWrongType(JsonKind::object, plan);
    OrderDetail o;
    o.type = safeParseInt(jsonAt(j, "type")).value_or(0);
    o.totalAmount = safeParseInt(jsonAt(j, "total_amount")).value_or(0);
    o.handlingAmount = safeParseInt(jsonAt(j, "handling_amount"));
    o.discountAmount = safeParseInt(jsonAt(j, "discount_amount"));
    o.surplusAmount = safeParseInt(jsonAt(j, "surplus_amount"));
    o.balanceAmount = safeParseInt(jsonAt(j, "balance_amount"));
    o.status = safeParseInt(jsonAt(j, "status")).value_or(0);
    return o;
}

QString OrderDetail::getStatusText() const {
    return panelOrderStatusText(status);
}

} // namespace tw
