#pragma once

// Shop records read from the panel: coupon, payment channel and order
// detail (the plan in detail is the catalogue's Plan, models/panel_records.h).
// Every reader is lenient about numbers (integer, real, boolean or numeric
// text); money is in hundredths of the currency unit.

#include "models/record.h"

#include <QString>

#include <optional>

namespace tw {

struct Coupon {
    QString code;
    QString name;
    qint64 type = 0; // 1 fixed amount off, 2 percent off, else none
    qint64 value = 0;
    TW_RECORD(Coupon)
    static auto fields() {
        return std::tuple{
            field("code", &Coupon::code),
            field("name", &Coupon::name),
            field("type", &Coupon::type),
            field("value", &Coupon::value),
        };
    }
    // Fails (JsonReadError) only on a "limit_plan_ids" that is neither null nor a list.
    static Coupon readJson(const Json &j);
    qint64 calculateDiscountedPrice(qint64 price) const;
    QString getDiscountDescription() const;
};

struct PaymentMethod {
    qint64 id = 0;
    QString name;
    std::optional<QString> icon;
    std::optional<QString> handlingFeeFixed;
    std::optional<QString> handlingFeePercent;
    TW_RECORD(PaymentMethod)
    static auto fields() {
        return std::tuple{
            field("id", &PaymentMethod::id),
            field("name", &PaymentMethod::name),
            field("icon", &PaymentMethod::icon),
            fieldKey("handlingFeeFixed", "handling_fee_fixed", &PaymentMethod::handlingFeeFixed),
            fieldKey("handlingFeePercent", "handling_fee_percent",
                     &PaymentMethod::handlingFeePercent),
        };
    }
    // Never fails on a JSON object.
    static PaymentMethod readJson(const Json &j);
};

struct OrderDetail {
    qint64 type = 0; // 3 marks a change of plan
    qint64 totalAmount = 0;
    std::optional<qint64> handlingAmount;
    std::optional<qint64> discountAmount;
    std::optional<qint64> surplusAmount;
    std::optional<qint64> balanceAmount;
    qint64 status = 0;
    TW_RECORD(OrderDetail)
    static auto fields() {
        return std::tuple{
            field("type", &OrderDetail::type),
            fieldKey("totalAmount", "total_amount", &OrderDetail::totalAmount),
            fieldKey("handlingAmount", "handling_amount", &OrderDetail::handlingAmount),
            fieldKey("discountAmount", "discount_amount", &OrderDetail::discountAmount),
            fieldKey("surplusAmount", "surplus_amount", &OrderDetail::surplusAmount),
            fieldKey("balanceAmount", "balance_amount", &OrderDetail::balanceAmount),
            field("status", &OrderDetail::status),
        };
    }
    // Fails (JsonReadError) only when "surplus_order_ids" is neither null nor a
    // list, or "plan" neither null nor an object.
    static OrderDetail readJson(const Json &j);
    // Integer; real truncated; whole decimal text; else none.
    static std::optional<qint64> safeParseInt(const Json &v);
    // null none; anything else its text form (2.0 for a real 2).
    static std::optional<QString> safeParseString(const Json &v);
    // The catalogue's word for the status in the current language.
    QString getStatusText() const;
};

} // namespace tw
