// Shop records: plan detail, coupon, payment channel and order detail.

#include "common/bidi_text.h"
#include "json_text.h"
#include "models/panel_shop.h"
#include "models/panel_texts.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tw;
using namespace tw::test;

// Each value is read twice, directly by PlanInt::safeIntFromJson and as the month_price of a plan
// detail, so the two cannot drift apart unnoticed.
TEST(PanelShop, PlanDetailNumberRule) {
    struct Case {
        const char *value;
        std::optional<qint64> expected;
    };
    // The number 1990.9 is cut to 1990, but the text "19.90" is refused. Text may carry a sign,
    // outer spaces or a 0x prefix: "0x10" is 16. Text beyond the 64-bit range gives no value; it
    // is not saturated as a JSON integer of that size is.
    const QList<Case> cases = {
        {"\"1990\"", 1990},
        {"\"  1990 \"", 1990},
        {"\"19.90\"", std::nullopt},
        {"1990.0", 1990},
        {"1990.9", 1990},
        {"-2.5", -2},
        {"true", 1},
        {"false", 0},
        {"\"0x10\"", 16},
        {"\"-7\"", -7},
        {"\"+7\"", 7},
        {"\"\"", std::nullopt},
        {"\"abc\"", std::nullopt},
        {"[1]", std::nullopt},
        {"null", std::nullopt},
        {"\"99999999999999999999\"", std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PlanInt::safeIntFromJson(j(c.value)), c.expected) << c.value;
        // The object holds nothing but the price, so this also shows that the detail reader does
        // without a name, which Plan::readJson requires.
        Json plan = Json::object();
        plan["month_price"] = j(c.value);
        EXPECT_EQ(Plan::readDetailJson(plan).monthPrice, c.expected) << c.value;
    }
}

TEST(PanelShop, PlanDetailMembers) {
    // The number 42 is taken as a name and a list as content is tolerated; Plan::readJson throws
    // on both kinds of mistake.
    const Plan p = Plan::readDetailJson(j(
        R"({"id":"12","name":42,"renew":true,"device_limit":"3","transfer_enable":100,"content":[1],"show":"x"})"));
    EXPECT_EQ(p.id, 12);
    EXPECT_EQ(p.name, QStringLiteral("42"));
    EXPECT_EQ(p.renew, 1);
    EXPECT_EQ(p.deviceLimit, 3);
    EXPECT_EQ(p.transferEnable, 100);
    const Plan empty = Plan::readDetailJson(j(R"({"id":"abc","device_limit":null})"));
    EXPECT_EQ(empty.id, 0);
    EXPECT_EQ(empty.name, QString());
    EXPECT_FALSE(empty.deviceLimit.has_value());
    // Input that is no object gives a fallback with a name of its own, distinct from the
    // placeholder an order uses.
    EXPECT_EQ(Plan::readDetailJson(j("[1]")), Plan::detailFallback());
    EXPECT_EQ(Plan::detailFallback().name, QStringLiteral("解析失败"));
}

TEST(PanelShop, CouponPricesAndDescriptions) {
    struct Case {
        const char *coupon;
        qint64 price;
        qint64 discounted;
        const char *description;
    };
    // Prices are in hundredths. Type 2 takes value percent off and rounds to the nearest: 1995 *
    // 90 / 100 = 1795.5 gives 1796, and 1 * 90 / 100 = 0.9 gives 1. Type 1 subtracts the value:
    // 1990 - 500 = 1490. A result below zero becomes 0, but the description still shows the
    // uncapped figure, 100 - 120 = -20. Other types leave the price alone and have no description.
    const QList<Case> cases = {
        {R"({"type":2,"value":20})", 1999, 1599, "80折"},
        {R"({"type":2,"value":10})", 1995, 1796, "90折"},
        {R"({"type":2,"value":10})", 1, 1, "90折"},
        {R"({"type":2,"value":120})", 1990, 0, "-20折"},
        {R"({"type":"2","value":"50"})", 1000, 500, "50折"},
        {R"({"type":1,"value":5000})", 1990, 0, "-¥50.00"},
        {R"({"type":1,"value":500})", 1990, 1490, "-¥5.00"},
        {R"({"type":0,"value":500})", 1990, 1990, ""},
        {R"({"type":3,"value":500})", 1990, 1990, ""},
        {R"({"value":500})", 1990, 1990, ""},
    };
    for (const auto &c : cases) {
        const Coupon coupon = Coupon::readJson(j(c.coupon));
        EXPECT_EQ(coupon.calculateDiscountedPrice(c.price), c.discounted) << c.coupon;
        // The table holds plain text, so direction marks are removed from the description before
        // comparing.
        EXPECT_EQ(withoutDirectionMarks(coupon.getDiscountDescription()).toStdString(),
                  c.description)
            << c.coupon;
    }
    EXPECT_EQ(Coupon::readJson(j(R"({"code":"A","limit_plan_ids":[1,2]})")).code,
              QStringLiteral("A"));
    // Null is accepted as no limit list, but text is not split into ids.
    EXPECT_NO_THROW(Coupon::readJson(j(R"({"limit_plan_ids":null})")));
    EXPECT_THROW(Coupon::readJson(j(R"({"limit_plan_ids":"1,2"})")), JsonReadError);
}

// The panel's numbers are unbounded: prices and values at the 64-bit limits
// give a clamped price and an exact description, never an overflow.
TEST(PanelShop, CouponPricesAtTheLimits) {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    struct Case {
        qint64 type;
        qint64 value;
        qint64 price;
        qint64 discounted;
        const char *description;
    };
    // The sum must be exact before it is clamped. With type 2 and kMin, the percentage left is 100
    // + 9223372036854775808 = 9223372036854775908; for a price of 1 that is 92233720368547759.08,
    // rounded to 92233720368547759, while a price of 1000 exceeds the range and gives kMax. A
    // negative value raises the price: with type 1, 100 - kMin also ends at kMax.
    const QList<Case> cases = {
        {1, kMin, 100, kMax, "-¥-92233720368547758.08"},
        {1, -500, kMax, kMax, "-¥-5.00"},
        {1, kMax, kMax, 0, "-¥92233720368547758.07"},
        {2, 0, kMax, kMax, "100折"},
        {2, kMin, 1, 92233720368547759, "9223372036854775908折"},
        {2, kMin, 1000, kMax, "9223372036854775908折"},
        {2, kMax, 1990, 0, "-9223372036854775707折"},
        {2, 50, kMax, kMax / 2 + 1, "50折"}, // exact half, rounded up
        {2, -100, kMax, kMax, "200折"},
    };
    for (const auto &c : cases) {
        // Only type and value are set, as the price and the description asked for here depend on
        // nothing else in the table.
        Coupon coupon;
        coupon.type = c.type;
        coupon.value = c.value;
        EXPECT_EQ(coupon.calculateDiscountedPrice(c.price), c.discounted)
            << c.type << ' ' << c.value;
        EXPECT_EQ(withoutDirectionMarks(coupon.getDiscountDescription()).toStdString(),
                  c.description)
            << c.type << ' ' << c.value;
    }
}

TEST(PanelShop, PaymentMethodReadsLeniently) {
    struct Case {
        const char *method;
        qint64 id;
        const char *name;
    };
    // A boolean id gives 0 here, not 1 as in PlanInt, while 7.9 is still cut to 7. A name given as
    // a number becomes its text.
    const QList<Case> cases = {
        {R"({"id":"7"})", 7, ""},    {R"({"id":7.9})", 7, ""}, {R"({"id":true})", 0, ""},
        {R"({"id":"x"})", 0, ""},    {R"({})", 0, ""},         {R"({"name":5})", 0, "5"},
        {R"({"name":null})", 0, ""},
    };
    for (const auto &c : cases) {
        const PaymentMethod m = PaymentMethod::readJson(j(c.method));
        EXPECT_EQ(m.id, c.id) << c.method;
        EXPECT_EQ(m.name.toStdString(), c.name) << c.method;
    }
    const PaymentMethod fees = PaymentMethod::readJson(
        j(R"({"handling_fee_fixed":100,"handling_fee_percent":2.5,"icon":"https://i"})"));
    // Fees are kept as text, so 2.5 keeps its fraction and a text "1.0" is not shortened.
    EXPECT_EQ(fees.handlingFeeFixed, QStringLiteral("100"));
    EXPECT_EQ(fees.handlingFeePercent, QStringLiteral("2.5"));
    EXPECT_EQ(fees.icon, QStringLiteral("https://i"));
    EXPECT_EQ(PaymentMethod::readJson(j(R"({"handling_fee_percent":"1.0"})")).handlingFeePercent,
              QStringLiteral("1.0"));
    EXPECT_EQ(PaymentMethod::readJson(j("{}")), PaymentMethod{});
}

TEST(PanelShop, OrderDetailKeepsAbsentApartFromZero) {
    const OrderDetail o = OrderDetail::readJson(
        j(R"({"total_amount":"12.5","discount_amount":0,"surplus_amount":null,"status":9,"type":"3",
              "surplus_order_ids":["a"],"plan":null})"));
    // The text "12.5" is no integer, so the total falls back to 0; the real number 1299.0 further
    // down reads as 1299. The discount's explicit 0 is kept, while a null or missing amount has no
    // value.
    EXPECT_EQ(o.totalAmount, 0);
    EXPECT_EQ(o.discountAmount, 0);
    EXPECT_FALSE(o.surplusAmount.has_value());
    EXPECT_FALSE(o.balanceAmount.has_value());
    EXPECT_EQ(o.type, 3);
    // Status 9 shows the same text as -1, so a number outside the known ones still gets a
    // description.
    EXPECT_EQ(o.getStatusText(), panelOrderStatusText(-1));
    EXPECT_EQ(OrderDetail::readJson(j(R"({"total_amount":1299.0})")).totalAmount, 1299);
    const OrderDetail empty = OrderDetail::readJson(j("{}"));
    EXPECT_EQ(empty, OrderDetail{});
    EXPECT_EQ(empty.getStatusText(), panelOrderStatusText(0));
    EXPECT_NE(panelOrderStatusText(0), panelOrderStatusText(9));
    EXPECT_THROW(OrderDetail::readJson(j(R"({"surplus_order_ids":"1"})")), JsonReadError);
    // A list as plan throws, although null was accepted above.
    EXPECT_THROW(OrderDetail::readJson(j(R"({"plan":[]})")), JsonReadError);
    EXPECT_EQ(OrderDetail::safeParseString(j("2.0")), QStringLiteral("2.0"));
    EXPECT_EQ(OrderDetail::safeParseString(j("true")), QStringLiteral("true"));
    EXPECT_EQ(OrderDetail::safeParseInt(j("\" -4 \"")), -4);
    // Hexadecimal text is refused here, whereas PlanInt::safeIntFromJson reads it; the two parsers
    // are not interchangeable.
    EXPECT_EQ(OrderDetail::safeParseInt(j("\"0x4\"")), std::nullopt);
}
