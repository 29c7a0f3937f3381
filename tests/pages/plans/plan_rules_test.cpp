// The plan pages' rules: categories, the header price, traffic texts, what a
// description holds, card colours, column counts, price options, the
// per-month hint, the reset-traffic offer, the option chosen and the
// discount memo.

#include "common/bidi_text.h"
#include "pages/shop/plan_rules.h"

#include "l10n/message_lookup.h"
#include "log/common_print.h"

#include "process_wide_environment.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

// The initializer runs before main, so the environment is registered before the tests start.
// GoogleTest takes ownership of it, so nothing here deletes it; the pointer exists only to make
// the registration happen.
const auto *const kPlanRulesTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::ProcessWideEnvironment<l10n::MessageLookup, CommonPrint>);

using Price = std::optional<qint64>;

// A catalogue plan with the eight prices in period order.
Plan planWith(std::initializer_list<Price> prices, qint64 id = 1) {
    // Slots the list doesn't reach keep the default of a new Plan, so planWith({}) serves as the
    // plan without a price. A list may hold at most eight entries, because the loop doesn't check
    // the index against the table.
    Plan p;
    p.id = id;
    // A position in the list selects the field through this table, so its order must match the way
    // the cases are written: {none, 0} sets quarterPrice to 0 and sets monthPrice to nullopt.
    std::optional<qint64> Plan::*const fields[] = {
        &Plan::monthPrice,   &Plan::quarterPrice,   &Plan::halfYearPrice, &Plan::yearPrice,
        &Plan::twoYearPrice, &Plan::threeYearPrice, &Plan::onetimePrice,  &Plan::resetPrice};
    int i = 0;
    for (const Price &price : prices)
        p.*fields[i++] = price;
    return p;
}

// Like planWith, but with id 7 and renew 1, the values the reset offer needs: the subscriptions in
// ResetOfferConditionsInOrder match on plan id 7, and one case there sets renew to 0 to lose the
// offer.
Plan detailWith(std::initializer_list<Price> prices) {
    Plan p;
    p.id = 7;
    p.renew = 1;
    // Same slot order as in planWith; the eighth entry is the reset price, which is why a
    // reset-only plan is written as seven times none and then 990.
    std::optional<qint64> Plan::*const fields[] = {
        &Plan::monthPrice,   &Plan::quarterPrice,   &Plan::halfYearPrice, &Plan::yearPrice,
        &Plan::twoYearPrice, &Plan::threeYearPrice, &Plan::onetimePrice,  &Plan::resetPrice};
    int i = 0;
    for (const Price &price : prices)
        p.*fields[i++] = price;
    return p;
}

// Marks a price that is absent, which differs from 0: a price of 0 is still offered and shown as
// ¥0.00.
constexpr auto none = std::nullopt;

} // namespace

TEST(PlanRules, CategoriesAndHeaderPrice) {
    struct Case {
        const char *what;
        Plan plan;
        bool periodic;
        bool onetime;
        std::optional<PlanPriceInfo> price;
    };
    // Prices are in hundredths, so 1990 reads ¥19.90. The header takes the first price present in
    // period order: with quarter 0 and year 12000 it shows the quarter. Any period price makes a
    // plan periodic even if it also has a one-time price, and a reset price alone counts as
    // one-time. The order of the rows matters, since it gives the ids checked below.
    const QList<Case> cases = {
        {"month and one-time", planWith({1990, none, none, none, none, none, 1500, none}), true,
         false, PlanPriceInfo{"¥19.90", "month"}},
        {"quarter 0 is offered", planWith({none, 0, none, 12000}), true, false,
         PlanPriceInfo{"¥0.00", "quarter"}},
        {"three years only", planWith({none, none, none, none, none, 1}), true, false,
         PlanPriceInfo{"¥0.01", "threeYear"}},
        {"one-time only", planWith({none, none, none, none, none, none, 1500, 990}), false, true,
         PlanPriceInfo{"¥15.00", "oneTime"}},
        {"reset only", planWith({none, none, none, none, none, none, none, 990}), false, true,
         PlanPriceInfo{"¥9.90", "resetPrice"}},
        {"no price", planWith({}), false, false, std::nullopt},
    };
    QList<Plan> catalogue;
    for (const auto &c : cases) {
        EXPECT_EQ(isPeriodicPlan(c.plan), c.periodic) << c.what;
        EXPECT_EQ(isOnetimePlan(c.plan), c.onetime) << c.what;
        std::optional<PlanPriceInfo> info = planPriceInfo(c.plan);
        // The price text may carry invisible direction marks, which the expected strings lack. The
        // check on info keeps the plan without a price from being dereferenced.
        if (info)
            info->price = withoutDirectionMarks(info->price);
        EXPECT_EQ(info, c.price) << c.what;
        Plan numbered = c.plan;
        // Numbered from the size before appending, so the six rows get ids 1 to 6 and the filter
        // results can be compared as plain id lists.
        numbered.id = catalogue.size() + 1;
        catalogue.append(numbered);
    }
    const auto ids = [](const QList<Plan> &plans) {
        QList<qint64> out;
        for (const Plan &p : plans)
            out.append(p.id);
        return out;
    };
    // Catalogue order in every category; a plan without a price only under "All".
    EXPECT_EQ(ids(plansOf(catalogue, PlanCategory::all)), (QList<qint64>{1, 2, 3, 4, 5, 6}));
    // Plan 1 also has a one-time price but appears only here, so the two categories don't overlap.
    EXPECT_EQ(ids(plansOf(catalogue, PlanCategory::periodic)), (QList<qint64>{1, 2, 3}));
    // Plan 5 has nothing but a reset price and is still listed here; plan 6 is in neither
    // category.
    EXPECT_EQ(ids(plansOf(catalogue, PlanCategory::onetime)), (QList<qint64>{4, 5}));
}

TEST(PlanRules, TrafficText) {
    // A missing limit and a limit of 0 both read as unlimited.
    EXPECT_EQ(planTrafficText(std::nullopt), QStringLiteral("Unlimited"));
    EXPECT_EQ(withoutDirectionMarks(planTrafficText(0)), QStringLiteral("Unlimited"));
    EXPECT_EQ(withoutDirectionMarks(planTrafficText(100)), QStringLiteral("100 GB"));
    EXPECT_EQ(withoutDirectionMarks(planTrafficText(2048)),
              QStringLiteral("2048 GB")); // already gigabytes
}

TEST(PlanRules, DescriptionKind) {
    using Rows = QList<PlanFeature>;
    struct Case {
        const char *content;
        // An empty list and nullopt are different answers: "[]" is a feature list without rows,
        // while nullopt means the content is to be treated as HTML.
        std::optional<Rows> rows; // none: HTML
    };
    // Only an array made up entirely of objects counts as a feature list; a single string or null
    // among them turns the whole content into HTML, as does broken JSON. Within an object, a
    // numeric feature becomes its text, a missing one becomes empty, and support holds only for
    // the JSON value true, not for 1 or "true".
    const QList<Case> cases = {
        {R"([{"feature":"100 GB","support":true},{"feature":"Chat","support":false}])",
         Rows{{"100 GB", true}, {"Chat", false}}},
        {R"([{"feature":1,"support":1},{"feature":"x","support":"true"},{"support":true}])",
         Rows{{"1", false}, {"x", false}, {"", true}}},
        {"[]", Rows{}},
        {R"(["a","b"])", std::nullopt},
        {R"([{"feature":"a"},"b"])", std::nullopt},
        {R"([{"feature":"a"},null])", std::nullopt},
        {R"({"feature":"a","support":true})", std::nullopt},
        {"<p>Fast <strong>and</strong> safe</p><ul><li>one</li></ul>", std::nullopt},
        {"", std::nullopt},
        {"[{\"feature\":", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(planFeatures(QString::fromUtf8(c.content)), c.rows) << c.content;
}

TEST(PlanRules, HtmlStyleSheetKeepsTheFamilyQuoted) {
    // The family name contains quotes and a semicolon on purpose. Quotes must come out escaped by
    // a backslash, so that the semicolon stays inside the quoted name instead of ending the
    // declaration. The last argument selects the narrow layout, with 13px text instead of 14px.
    const QString narrow =
        planHtmlStyleSheet(Qt::gray, Qt::blue, QStringLiteral("Noto \"Sans\"; x"), true);
    EXPECT_TRUE(narrow.contains(QStringLiteral("font-family: \"Noto \\\"Sans\\\"; x\";")))
        << narrow.toStdString();
    EXPECT_TRUE(narrow.contains(QStringLiteral("font-size: 13px")));
    EXPECT_TRUE(planHtmlStyleSheet(Qt::gray, Qt::blue, QStringLiteral("A"), false)
                    .contains(QStringLiteral("font-size: 14px")));
}

TEST(PlanRules, CardColoursAndColumns) {
    // Fatal on a mismatch, because the checks below index the list directly and rely on its length
    // for the wrap-around.
    ASSERT_EQ(planCardColors().size(), 29);
    EXPECT_EQ(planCardColor(0), QColor(QStringLiteral("#303F9F")));  // indigo 700
    EXPECT_EQ(planCardColor(10), QColor(QStringLiteral("#3949AB"))); // indigo 600
    EXPECT_EQ(planCardColor(20), QColor(QStringLiteral("#2C3E50")));
    EXPECT_EQ(planCardColor(28), QColor(QStringLiteral("#7F8C8D")));
    // The ninth and the thirtieth card.
    EXPECT_EQ(planCardColor(8), planCardColors()[8]);
    // Colours repeat after the last one: index 29 with 29 colours is 29 % 29 = 0.
    EXPECT_EQ(planCardColor(29), planCardColors()[0]);

    struct Case {
        int width;
        int storeColumns;
        int optionColumns;
    };
    // 600 is the last narrow width and 601 the first wide one; both column counts change at that
    // same step.
    for (const Case &c : {Case{320, 1, 2}, Case{600, 1, 2}, Case{601, 2, 3}, Case{1400, 2, 3}}) {
        EXPECT_EQ(planCardColumns(c.width), c.storeColumns) << c.width;
        EXPECT_EQ(priceOptionColumns(c.width), c.optionColumns) << c.width;
    }
}

TEST(PlanRules, OptionsLabelsAndPerMonth) {
    // The amounts are chosen so that the division shows: 1000 over 3 months is 333.33, cut to
    // ¥3.33, while 6000 over 6, 12000 over 12, 24000 over 24 and 36000 over 36 all give ¥10.00.
    const QList<PriceOption> all =
        priceOptions(detailWith({1990, 1000, 6000, 12000, 24000, 36000, 5000, 990}));
    struct Row {
        const char *type;
        int months;
        const char *label;
        const char *perMonth;
    };
    // Options come out in period order. Zero months marks the one-time and reset options, which
    // show a fixed text in place of a monthly amount.
    const QList<Row> expected = {
        {"month_price", 1, "month", "¥19.90/Monthly"},
        {"quarter_price", 3, "quarter", "¥3.33/Monthly"},
        {"half_year_price", 6, "halfYear", "¥10.00/Monthly"},
        {"year_price", 12, "year", "¥10.00/Monthly"},
        {"two_year_price", 24, "twoYear", "¥10.00/Monthly"},
        {"three_year_price", 36, "threeYear", "¥10.00/Monthly"},
        {"onetime_price", 0, "oneTime", "One-time"},
        {"reset_price", 0, "resetPrice", "Reset-traffic"},
    };
    // Stops the test on a different count, since the loop reads both lists by the same index.
    ASSERT_EQ(all.size(), expected.size());
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].type, QLatin1String(expected[i].type));
        EXPECT_EQ(all[i].months, expected[i].months) << expected[i].type;
        EXPECT_EQ(all[i].labelKey, QLatin1String(expected[i].label)) << expected[i].type;
        EXPECT_EQ(withoutDirectionMarks(perMonthText(all[i])),
                  QString::fromUtf8(expected[i].perMonth))
            << expected[i].type;
    }
    EXPECT_TRUE(priceOptions(detailWith({})).isEmpty());
    const QList<PriceOption> resetOnly =
        priceOptions(detailWith({none, none, none, none, none, none, none, 990}));
    ASSERT_EQ(resetOnly.size(), 1);
    EXPECT_EQ(resetOnly[0].kind, PriceOption::Kind::reset);
}

TEST(PlanRules, DetailHeaderLine) {
    Plan plan;
    plan.transferEnable = 100;
    plan.deviceLimit = 3;
    EXPECT_EQ(withoutDirectionMarks(planDetailHeaderLine(plan)),
              QStringLiteral("Traffic: 100 GB  |  Device: 3"));
    // Without a device limit the header refers to the plan details instead of showing a number.
    plan.deviceLimit.reset();
    EXPECT_EQ(withoutDirectionMarks(planDetailHeaderLine(plan)),
              QStringLiteral("Traffic: 100 GB  |  Device: Subject to plan details"));
}

TEST(PlanRules, ResetOfferConditionsInOrder) {
    // A fixed present time is passed in, so the expiry cases don't depend on the real clock.
    constexpr qint64 kNow = 1'800'000'000;
    constexpr qint64 kAllowance = 100'000;
    // Builds a subscription whose upload and download add up to exactly `used`: the second part is
    // the remainder, so an odd amount loses nothing. 80'000 becomes 40'000 each way.
    const auto subscription = [](qint64 planId, std::optional<qint64> expiry, qint64 used,
                                 qint64 allowance) {
        SubscribeInfo s;
        s.plan.id = planId;
        s.expiredAt = expiry;
        s.u = used / 2;
        s.d = used - used / 2;
        s.transferEnable = allowance;
        return std::optional<SubscribeInfo>(s);
    };
    Plan plan = detailWith({1990, none, none, none, none, none, none, 990});
    Plan noReset = detailWith({1990});
    // A copy that differs from `plan` in renew alone, so its case can fail for no other reason.
    Plan notRenewable = plan;
    notRenewable.renew = 0;
    struct Case {
        const char *what;
        std::optional<SubscribeInfo> subscription;
        const Plan *plan;
        bool offered;
    };
    // The offer starts at 80 % used: 80'000 of 100'000 qualifies, 79'900 doesn't. An expiry equal
    // to the present still counts as valid; one second earlier doesn't. The later refused rows use
    // 90'000, above the threshold, so that the condition named in the row is what refuses the
    // offer. An allowance of 0 or below is refused as well.
    const QList<Case> cases = {
        {"all hold at exactly 80 %", subscription(7, kNow + 10, 80'000, kAllowance), &plan, true},
        {"used up", subscription(7, kNow + 10, 120'000, kAllowance), &plan, true},
        {"expiry is now: not after", subscription(7, kNow, 80'000, kAllowance), &plan, true},
        {"79.9 %", subscription(7, kNow + 10, 79'900, kAllowance), &plan, false},
        {"no subscription held", std::nullopt, &plan, false},
        {"no reset price", subscription(7, kNow + 10, 90'000, kAllowance), &noReset, false},
        {"another plan", subscription(8, kNow + 10, 90'000, kAllowance), &plan, false},
        {"no expiry", subscription(7, std::nullopt, 90'000, kAllowance), &plan, false},
        {"renew not 1", subscription(7, kNow + 10, 90'000, kAllowance), &notRenewable, false},
        {"expired", subscription(7, kNow - 1, 90'000, kAllowance), &plan, false},
        {"allowance 0", subscription(7, kNow + 10, 90'000, 0), &plan, false},
        {"allowance negative", subscription(7, kNow + 10, 90'000, -5), &plan, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shouldShowResetPackage(c.subscription, *c.plan, kNow), c.offered) << c.what;
}

TEST(PlanRules, TheOptionChosen) {
    const QList<PriceOption> resetFirst =
        priceOptions(detailWith({none, none, none, none, none, none, none, 990}));
    // Yields month, year and reset, in that order, so the month is the fallback when a choice no
    // longer holds.
    const QList<PriceOption> mixed =
        priceOptions(detailWith({1990, none, none, 19900, none, none, none, 990}));
    struct Case {
        const char *what;
        const QList<PriceOption> *options;
        std::optional<QString> selected;
        bool resetOffered;
        std::optional<QString> chosen;
    };
    const QString month = QStringLiteral("month_price");
    const QString year = QStringLiteral("year_price");
    const QString reset = QStringLiteral("reset_price");
    // A selection is kept only if it is among the options and, for reset, still offered. Otherwise
    // the first usable option is taken, and reset is skipped unless offered, which can leave
    // nothing to choose.
    const QList<Case> cases = {
        {"first at the start", &mixed, std::nullopt, false, month},
        {"a choice stays", &mixed, year, false, year},
        {"a reset choice stays while offered", &mixed, reset, true, reset},
        {"a reset choice gives way when no longer offered", &mixed, reset, false, month},
        {"an unknown choice gives way", &mixed, QStringLiteral("two_year_price"), false, month},
        {"only reset, offered", &resetFirst, std::nullopt, true, reset},
        {"only reset, not offered: nothing", &resetFirst, std::nullopt, false, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(chooseOption(*c.options, c.selected, c.resetOffered), c.chosen) << c.what;
    const QList<PriceOption> empty;
    // An offered reset doesn't create an option: an empty list still gives no choice.
    EXPECT_EQ(chooseOption(empty, std::nullopt, true), std::nullopt);
}

TEST(PlanRules, DiscountMemoFollowsTheAppliedCoupon) {
    DiscountMemo memo;
    EXPECT_EQ(memo.discounted(1990), 1990);
    EXPECT_EQ(memo.size(), 0); // nothing to remember without a coupon
    Coupon five;
    // Type 1 takes a fixed amount off: 1990 - 500 = 1490. For 300 the result stops at 0 instead of
    // going negative.
    five.type = 1;
    five.value = 500;
    memo.setCoupon(five);
    EXPECT_EQ(memo.discounted(1990), 1490);
    EXPECT_EQ(memo.discounted(1990), 1490);
    EXPECT_EQ(memo.discounted(300), 0);
    // Three calls but two entries, because the repeated 1990 is answered from the memo.
    EXPECT_EQ(memo.size(), 2);
    Coupon twenty;
    // Type 2 takes a percentage off: 80 % of 1990 is 1592, and 80 % of 1995 is 1596.
    twenty.type = 2;
    twenty.value = 20;
    memo.setCoupon(twenty);
    EXPECT_EQ(memo.size(), 0); // a new coupon forgets the old prices
    EXPECT_EQ(memo.discounted(1990), 1592);
    EXPECT_EQ(memo.discounted(1995), 1596);
    // Removing the coupon brings back the full price, not the remembered 1592.
    memo.setCoupon(std::nullopt);
    EXPECT_EQ(memo.discounted(1990), 1990);
}
