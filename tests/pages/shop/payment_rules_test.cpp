// The payment page's sums and texts, the order card's tables and the traffic
// page's byte rule, as plain functions.

#include "common/bidi_text.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "models/panel_shop.h"
#include "models/qt_json.h"
#include "pages/shop/payment_page.h"
#include "pages/shop/payment_rules.h"
#include "pages/shop/traffic_rules.h"
#include "tabs/orders/orders_tab.h"

#include "process_wide_environment.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>

namespace tw {
namespace {

// Registering from a static initializer puts the environment in place before main starts the
// tests. googletest owns the pointer it is given, so nothing here deletes it. Environments are set
// up in the order they were registered, so this one comes before the time zone below.
const auto *const kPaymentRulesTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::ProcessWideEnvironment<l10n::MessageLookup, CommonPrint>);

// Dates are checked in one fixed zone, UTC+8 all year.
class PinnedZone : public ::testing::Environment {
public:
    void SetUp() override {
        // Changing the variable alone is not enough once the C library has read the zone; tzset
        // makes it read TZ again.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
};
const auto *const kZone = ::testing::AddGlobalTestEnvironment(new PinnedZone);

// The id and name are the same for every case, and only the fees vary. Both are optional text, so
// a case can tell a missing fee from an empty, zero or non-numeric one.
PaymentMethod channel(std::optional<QString> fixed, std::optional<QString> percent) {
    PaymentMethod method;
    method.id = 3;
    method.name = QStringLiteral("QR");
    method.handlingFeeFixed = std::move(fixed);
    method.handlingFeePercent = std::move(percent);
    return method;
}

// The ends of the 64-bit range, for the cases where a plain sum or negation would overflow.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// A missing price gives words, not ¥0.00, and the sign is dropped: -500 cents reads ¥5.00. The
// magnitude of kMin is one more than kMax, so it can't be had by negating in qint64; the last case
// pins its exact digits.
TEST(PaymentRules, PriceTextIsTheMagnitudeWithTwoDecimals) {
    const struct {
        std::optional<qint64> cents;
        const char *text;
    } cases[] = {
        {1299, "¥12.99"},
        {0, "¥0.00"},
        {-500, "¥5.00"},
        {5, "¥0.05"},
        {std::nullopt, "Not available"},
        {kMin, "¥92233720368547758.08"},
    };
    // Direction marks are taken out before comparing, so the table holds only visible text. It is
    // read as UTF-8 because the yen sign takes more than one byte.
    for (const auto &c : cases)
        EXPECT_EQ(withoutDirectionMarks(payment::priceText(c.cents)), QString::fromUtf8(c.text))
            << c.cents.value_or(-1);
}

// The fixed fee is in cents ("100" reads ¥1.00), while the percentage is shown as it was written,
// so "2.50" keeps its zero and even "abc" gets a percent sign. An unreadable or negative fixed fee
// is left out. A fee that is present but zero or empty still gives a line, "Not available"; only
// when both are missing is there none.
TEST(PaymentRules, FeeLineNamesWhatTheChannelCharges) {
    const QString none;
    const struct {
        std::optional<QString> fixed;
        std::optional<QString> percent;
        const char *line; // nullptr: the card shows no fee line
    } cases[] = {
        {QStringLiteral("100"), QStringLiteral("2.5"), "Handling amount: 2.5% + ¥1.00"},
        {std::nullopt, QStringLiteral("2.50"), "Handling amount: 2.50%"},
        {QStringLiteral("0"), QStringLiteral("0"), "Handling amount: Not available"},
        {QStringLiteral(""), std::nullopt, "Handling amount: Not available"},
        {QStringLiteral("abc"), QStringLiteral("abc"), "Handling amount: abc%"},
        {QStringLiteral("-100"), std::nullopt, "Handling amount: Not available"},
        {std::nullopt, std::nullopt, nullptr},
    };
    for (const auto &c : cases) {
        const PaymentMethod method = channel(c.fixed, c.percent);
        EXPECT_EQ(payment::hasFeeLine(method), c.line != nullptr);
        // The text is checked only where a line is expected, so nothing is fixed here about
        // feeLine for a method without fees.
        if (c.line) {
            EXPECT_EQ(withoutDirectionMarks(payment::feeLine(method)), QString::fromUtf8(c.line));
        }
    }
}

TEST(PaymentRules, AmountToPayAddsBothFeesRoundingHalvesAway) {
    // The percentage is taken of the total alone, not of the total plus the fixed fee: 1000 + 100
    // + 1% of 1000 is 1110, where 1% of 1100 would give 1111. Spaces around a number are accepted,
    // so " 7 " and " 10 " add 7 and 100. A percentage fee too large for 64 bits, as from 1e300, is
    // ignored, but a sum that passes kMax stops there: in the last case the fixed fee alone
    // reaches kMax and the percentage would go beyond.
    const struct {
        qint64 total;
        std::optional<QString> fixed;
        std::optional<QString> percent;
        qint64 amount;
    } cases[] = {
        {1000, std::nullopt, QStringLiteral("2.5"), 1025},
        {999, std::nullopt, QStringLiteral("2.5"), 1024},   // 24.975 rounds up
        {1000, std::nullopt, QStringLiteral("0.05"), 1001}, // 0.5 rounds up
        {1000, QStringLiteral("100"), QStringLiteral("1"), 1110},
        {-1000, std::nullopt, QStringLiteral("0.05"), -1001}, // away from zero
        {1000, QStringLiteral("abc"), QStringLiteral("abc"), 1000},
        {1000, QStringLiteral("0"), QStringLiteral("0"), 1000},
        {1000, QStringLiteral(" 7 "), QStringLiteral(" 10 "), 1107},
        // Nothing finite or beyond 64 bits counts.
        {1000, std::nullopt, QStringLiteral("nan"), 1000},
        {1000, std::nullopt, QStringLiteral("inf"), 1000},
        {1000, std::nullopt, QStringLiteral("1e300"), 1000},
        {kMax, QStringLiteral("1"), std::nullopt, kMax},
        {kMax - 5, QStringLiteral("5"), QStringLiteral("0.0000000000001"), kMax},
    };
    for (const auto &c : cases) {
        const PaymentMethod method = channel(c.fixed, c.percent);
        EXPECT_EQ(payment::payAmount(c.total, &method), c.amount)
            << c.total << " " << c.fixed.value_or("-").toStdString() << " "
            << c.percent.value_or("-").toStdString();
    }
    // With no method given, the total comes back unchanged.
    EXPECT_EQ(payment::payAmount(1299, nullptr), 1299);
}

// The data is looked at before the type: "success", "true" and "1" mean settled whatever the type,
// and the match is case-sensitive, so "SUCCESS" with type 0 is a QR code. Otherwise only an
// integer 0 or the text "0" gives a QR code; 0.0, a missing type or any other value in the table
// goes to the browser. A JSON true is turned into the text "true" first.
TEST(PaymentRules, CheckoutAnswerPicksTheNextStep) {
    using Kind = payment::CheckoutOutcome::Kind;
    const struct {
        const char *answer;
        Kind kind;
        const char *data;
    } cases[] = {
        {R"({"type": 0, "data": "weixin://pay"})", Kind::qrCode, "weixin://pay"},
        {R"({"type": "0", "data": "weixin://pay"})", Kind::qrCode, "weixin://pay"},
        {R"({"type": 0.0, "data": "https://pay"})", Kind::browser, "https://pay"},
        {R"({"data": "https://pay"})", Kind::browser, "https://pay"},
        {R"({"type": "x", "data": "https://pay"})", Kind::browser, "https://pay"},
        {R"({"type": 1, "data": "https://pay"})", Kind::browser, "https://pay"},
        {R"({"type": 0, "data": "success"})", Kind::settled, "success"},
        {R"({"type": 0, "data": "SUCCESS"})", Kind::qrCode, "SUCCESS"},
        {R"({"type": -1, "data": "true"})", Kind::settled, "true"},
        {R"({"type": 1, "data": "1"})", Kind::settled, "1"},
        {R"({"type": 0, "data": true})", Kind::settled, "true"},
    };
    for (const auto &c : cases) {
        const payment::CheckoutOutcome outcome = payment::checkoutOutcome(Json::parse(c.answer));
        EXPECT_EQ(outcome.kind, c.kind) << c.answer;
        EXPECT_EQ(outcome.data, QString::fromUtf8(c.data)) << c.answer;
    }
}

// The unit is chosen from the whole byte count and rounding comes after, so 1048575 is still below
// the MB threshold and reads 1024.00 KB. Negative counts stay in bytes, and GB is the largest
// unit: 5 × 1024 GB reads 5120.00 GB.
TEST(TrafficRules, BytesByIntegerThresholds) {
    const struct {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {1023, "1023 B"},
        {0, "0 B"},
        {-5, "-5 B"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"},
        {5LL * 1024 * 1024 * 1024 * 1024, "5120.00 GB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withoutDirectionMarks(traffic::bytesText(c.bytes)), QString::fromLatin1(c.text))
            << c.bytes;
    // Sums stop at either end of the range instead of wrapping round to the other sign.
    EXPECT_EQ(traffic::totalBytes(3, 4), 7);
    EXPECT_EQ(traffic::totalBytes(kMax, 1), kMax);
    EXPECT_EQ(traffic::totalBytes(kMin, -1), kMin);
}

// Statuses 0 to 4 have their own text; a value on either side of them falls back to "Unknown" in
// the error tone.
TEST(OrderCards, StatusAndPeriodTables) {
    using Tone = orders::StatusTone;
    const struct {
        qint64 status;
        const char *text;
        Tone tone;
    } statuses[] = {
        {0, "Waiting payment", Tone::waiting}, {1, "Opening service", Tone::primary},
        {2, "Canceled", Tone::muted},          {3, "Completed", Tone::done},
        {4, "Deduction", Tone::muted},         {5, "Unknown", Tone::error},
        {-1, "Unknown", Tone::error},
    };
    for (const auto &s : statuses) {
        EXPECT_EQ(orders::statusText(s.status), QString::fromLatin1(s.text)) << s.status;
        EXPECT_EQ(orders::statusTone(s.status), s.tone) << s.status;
    }
    // Keys must match exactly, so a capital letter or an empty key gives the fallback text.
    const struct {
        const char *key;
        const char *text;
    } periods[] = {
        {"month_price", "Monthly"},
        {"quarter_price", "Quarterly"},
        {"half_year_price", "Half-yearly"},
        {"year_price", "Yearly"},
        {"two_year_price", "Two-yearly"},
        {"three_year_price", "Three-yearly"},
        {"onetime_price", "One-time"},
        {"reset_price", "Reset-traffic"},
        {"", "Unknown period"},
        {"Month_price", "Unknown period"},
    };
    for (const auto &p : periods)
        EXPECT_EQ(orders::periodText(QString::fromLatin1(p.key)), QString::fromLatin1(p.text));
}

// The order's total already has the discount taken off, so it is the final price, and the original
// price is found by adding the discount back: 3000 + 500 = 3500. No coupon code is handed on.
TEST(OrderCards, PayHandsTheTotalWithAndWithoutTheDiscount) {
    Order order;
    order.tradeNo = QStringLiteral("T1");
    order.totalAmount = 3000;
    order.discountAmount = 500;
    PaymentArgs args = orders::paymentArgsOf(order);
    EXPECT_EQ(args.tradeNo, QStringLiteral("T1"));
    EXPECT_FALSE(args.couponCode.has_value());
    EXPECT_EQ(args.originalPrice, 3500);
    EXPECT_EQ(args.finalPrice, 3000);
    // Without a discount the original price equals the total.
    order.discountAmount.reset();
    args = orders::paymentArgsOf(order);
    EXPECT_EQ(args.originalPrice, 3000);
    // Adding the discount back must not overflow: kMax + 1 stays kMax.
    order.totalAmount = kMax;
    order.discountAmount = 1;
    EXPECT_EQ(orders::paymentArgsOf(order).originalPrice, kMax);
}

// Time zero is midnight UTC, so eight o'clock shows that the pinned zone was applied.
TEST(OrderCards, DatesAreLocalTime) {
    // TZ is pinned by the test's environment.
    EXPECT_EQ(orders::dateText(0), QStringLiteral("1970-01-01 08:00:00"));
}

} // namespace
} // namespace tw
