// The dashboard's rules without a window: card figures, badge and button,
// usage colours, the e-mail mask, the selector's group, texts and chip, the
// banner fit, the notice choice and the campus-network hosts merge.
#include "tabs/dashboard/dashboard_rules.h"

#include "common/bidi_text.h"
#include "l10n/app_localizations.h"
#include "l10n/locale_id.h"
#include "l10n/message_lookup.h"
#include "models/json_error.h"
#include "process_wide_environment.h"

#include <gtest/gtest.h>

namespace tw::test {
namespace {

using namespace tw::dashboard;

// Feeds hand-built subscriptions, JSON and host tables to the dashboard's rule functions and
// compares the plain values they return, so no widget is created. The card tests build a
// SubscribeInfo, turn it into CardFigures at a fixed time, and pass those figures to the text,
// badge and button functions. The other tests call one rule at a time, mostly over tables of cases
// placed on both sides of a limit. The campus test chains its calls: the hosts and record from
// enabling are what disabling takes back.
const auto *const kDashboardRulesTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProcessWideEnvironment<l10n::MessageLookup>);

// Typed as qint64 so that products stay in 64 bits: 10 * kGiB is 10737418240, too large for a
// 32-bit int.
constexpr qint64 kGiB = 1073741824LL;
// Passed to cardFigures as the current time, so the day counts do not depend on when the test
// runs.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'800'000'000);

// Without hours the expiry stays unset; negative hours put it in the past.
SubscribeInfo info(std::optional<qint64> expiresInHours, qint64 used, qint64 total,
                   qint64 planId = 7, std::optional<qint64> resetDay = 12) {
    SubscribeInfo s;
    if (expiresInHours)
        s.expiredAt = kNow.toSecsSinceEpoch() + *expiresInHours * 3600;
    // The download share takes the remainder of the division, so u + d is exactly the requested
    // usage. For 8 GiB - 1 that is 2147483647 + 6442450944; the byte-exact limits below need this.
    s.u = used / 4;
    s.d = used - used / 4;
    s.transferEnable = total;
    s.plan.id = planId;
    s.plan.name = QStringLiteral("Pro");
    s.resetDay = resetDay;
    return s;
}

class DashboardRules : public ::testing::Test {
protected:
    // The tests compare literal English texts, so the locale is set before each one.
    void SetUp() override { AppLocalizations::load(LocaleId{"en", {}, std::nullopt}); }
};

TEST_F(DashboardRules, DaysLeftTruncateTowardZeroAndDecideTheBadgeAndButton) {
    struct Case {
        const char *what;
        std::optional<qint64> hours;
        qint64 planId;
        qint64 daysLeft;
        // Empty means that the expiry date itself is expected as the badge.
        QString badge;
        bool badgeError;
        QString button;
        bool buttonError;
        bool resetLine;
    };
    // Hours divide by 24 and drop the fraction: 30 h gives 1, 20 h past gives 0, 30 h past gives
    // -1. The badge is in error from 0 to 5 days, so "20 h past" is in error while "30 h past" is
    // not. Without an expiry daysLeft is 0 too, yet there is no button.
    const QList<Case> cases = {
        {"30 h ahead", 30, 7, 1, "", true, "Remaining 1 day, renew now", true, false},
        {"20 h ahead", 20, 7, 0, "", true, "Today expired, renew now", true, false},
        {"5 days and hours", 5 * 24 + 3, 7, 5, "", true, "Remaining 5 days, renew now", true,
         false},
        {"6 days", 6 * 24 + 1, 7, 6, "", false, "", false, true},
        {"20 h past", -20, 7, 0, "Expired", true, "Today expired, renew now", true, false},
        {"30 h past", -30, 7, -1, "Expired", false, "Already expired, renew now", true, false},
        {"no expiry", std::nullopt, 7, 0, "Infinite", true, "", false, false},
        {"plan 0", 24 * 40, 0, 40, "", false, "Buy a plan", false, true},
    };
    for (const Case &c : cases) {
        // 1 of 10 GiB is used, far below the reset limit, so the expiry and the plan alone decide
        // the button.
        const CardFigures f = cardFigures(info(c.hours, kGiB, 10 * kGiB, c.planId), kNow);
        EXPECT_EQ(f.daysLeft, c.daysLeft) << c.what;
        // The date is formatted in local time because the same instant can fall on different days
        // in different time zones. The rows that reach this branch have an expiry, so the
        // dereference holds.
        if (!c.badge.isEmpty())
            EXPECT_EQ(expiryText(f), c.badge) << c.what;
        else
            EXPECT_EQ(expiryText(f), f.expiry->toLocalTime().toString("yyyy-MM-dd")) << c.what;
        EXPECT_EQ(expiryBadgeIsError(f), c.badgeError) << c.what;
        EXPECT_EQ(cardActionLabel(cardAction(f), f), c.button) << c.what;
        EXPECT_EQ(cardActionIsError(f), c.buttonError) << c.what;
        EXPECT_EQ(showsResetLine(f), c.resetLine) << c.what;
    }
}

TEST_F(DashboardRules, ExpiryZeroMeansNoExpiry) {
    // 90 % is used, which would call for a reset if there were a future expiry.
    SubscribeInfo s = info(std::nullopt, 9 * kGiB, 10 * kGiB);
    // A stored zero must read like an unset value, not as an expiry in 1970.
    s.expiredAt = 0;
    const CardFigures f = cardFigures(s, kNow);
    EXPECT_FALSE(f.expiry.has_value());
    EXPECT_EQ(expiryText(f), "Infinite");
    EXPECT_FALSE(f.expired);
    EXPECT_FALSE(f.needsReset) << "the reset button never shows without an expiry";
    EXPECT_EQ(cardAction(f), CardAction::none);
}

TEST_F(DashboardRules, ResetAtEightyPercentAndUsageColoursInWholeBytes) {
    // 80 % exactly, future expiry, nothing else: the reset package.
    const CardFigures reset = cardFigures(info(24 * 30, 8 * kGiB, 10 * kGiB), kNow);
    EXPECT_TRUE(reset.needsReset);
    EXPECT_EQ(cardActionLabel(cardAction(reset), reset), "Buy Reset Package");
    // One byte under 80 %: a percentage rounded to a whole number would still read 80 and wrongly
    // offer the reset.
    const CardFigures below = cardFigures(info(24 * 30, 8 * kGiB - 1, 10 * kGiB), kNow);
    EXPECT_FALSE(below.needsReset);

    struct Case {
        qint64 used;
        qint64 total;
        UsageTone tone;
    };
    // The limits themselves belong to the milder tone: 70 % is still primary and 90 % still
    // orange. 9 GiB + 1 byte of 10 GiB is already an error, which a rounded percentage would miss.
    const QList<Case> cases = {
        {90, 100, UsageTone::orange},
        {91, 100, UsageTone::error},
        {70, 100, UsageTone::primary},
        {71, 100, UsageTone::orange},
        {0, 0, UsageTone::primary},
        {5 * kGiB, 2 * kGiB, UsageTone::error},
        {9 * kGiB + 1, 10 * kGiB, UsageTone::error},
    };
    for (const Case &c : cases)
        EXPECT_EQ(usageTone(c.used, c.total), c.tone) << c.used << "/" << c.total;
    EXPECT_EQ(withoutDirectionMarks(usageText(0, 0)), "0.00 GB / 0.00 GB");
    // 5 of 2 GiB would be 2.5; the ratio stops at 1.0. A total of zero gives 0.0 instead of a
    // division by zero.
    const CardFigures over = cardFigures(info(24 * 30, 5 * kGiB, 2 * kGiB), kNow);
    EXPECT_EQ(over.ratio, 1.0);
    EXPECT_EQ(cardFigures(info(24 * 30, 0, 0), kNow).ratio, 0.0);
}

TEST_F(DashboardRules, TheMailMask) {
    const QList<std::pair<QString, QString>> cases = {
        {"ab@cd.ef", "a****d.ef"},
        {"ab@cd", "a****"},
        {"x@mail.co.uk", "x****l.co.uk"},
        {"@cd.ef", "****d.ef"},
        {"ab@.ef", "a****.ef"},
        {"plain", "plain"},
        {"a@b@c", "a@b@c"},
        {"", ""},
    };
    for (const auto &[mail, masked] : cases)
        EXPECT_EQ(maskEmail(mail), masked) << mail.toStdString();
}

TEST_F(DashboardRules, TheSelectorsGroupTextsAndChip) {
    // A name containing "global" in either case wins over its position; otherwise the first group
    // shows.
    EXPECT_EQ(shownGroupName({"Proxy", "GLOBAL"}), "GLOBAL");
    EXPECT_EQ(shownGroupName({"Proxy", "my-global"}), "my-global");
    EXPECT_EQ(shownGroupName({"Proxy", "Auto"}), "Proxy");
    EXPECT_EQ(shownGroupName({}), std::nullopt);

    // A replacement is offered when the current choice is DIRECT or REJECT, and it is the first
    // entry that is neither. With no such entry, or with a real node already chosen, there is
    // none.
    EXPECT_EQ(globalReplacement("DIRECT", {"DIRECT", "REJECT", "HK 01", "JP 02"}), "HK 01");
    EXPECT_EQ(globalReplacement("REJECT", {"DIRECT", "REJECT"}), std::nullopt);
    EXPECT_EQ(globalReplacement("JP 02", {"DIRECT", "JP 02"}), std::nullopt);

    EXPECT_EQ(selectorText(true, true, "HK 01", std::nullopt), "HK 01");
    EXPECT_EQ(selectorText(true, true, "", std::nullopt), QString::fromUtf8("无"));
    EXPECT_EQ(selectorText(true, false, "HK 01", std::nullopt), "Invalid subscription");
    EXPECT_EQ(selectorText(false, true, "", std::nullopt), "Click to update nodes");
    EXPECT_EQ(selectorText(false, false, "", QString("Plan expired")), "Plan expired");
    EXPECT_EQ(selectorText(false, false, "", std::nullopt), "Checking subscription...");

    struct Case {
        std::optional<int> delay;
        std::optional<QString> chip;
        QRgb colour;
    };
    // Green ends below 100 ms and orange below 200 ms. Zero, negative and missing delays share the
    // grey and have no chip text.
    const QList<Case> cases = {
        {99, "99ms", 0xFF4CAF50},
        {100, "100ms", 0xFFFF9800},
        {199, "199ms", 0xFFFF9800},
        {200, "200ms", 0xFFF44336},
        {0, std::nullopt, 0xFF9E9E9E},
        {-1, std::nullopt, 0xFF9E9E9E},
        {std::nullopt, std::nullopt, 0xFF9E9E9E},
    };
    for (const Case &c : cases) {
        // -999 merely labels a missing delay in the failure message, apart from the -1 case.
        EXPECT_EQ(delayChipText(c.delay), c.chip) << c.delay.value_or(-999);
        EXPECT_EQ(delayColor(c.delay).rgba(), c.colour) << c.delay.value_or(-999);
    }
}

TEST_F(DashboardRules, BannerFitAt432AndValidItems) {
    const QSize box = bannerBox(432);
    EXPECT_EQ(box, QSize(400, 184));
    struct Case {
        double ratio;
        BannerFit fit;
    };
    // The box's own ratio is 400 / 184, about 2.17. Pictures near it (2.0, 2.3) are cropped to
    // cover; the further ones switch to the other fits.
    const QList<Case> cases = {{2.0, BannerFit::cover},
                               {4.0, BannerFit::fitWidth},
                               {1.5, BannerFit::contain},
                               {1.2, BannerFit::fitHeight},
                               {2.3, BannerFit::cover}};
    for (const Case &c : cases)
        EXPECT_EQ(bannerFit(c.ratio * 100, 100, box.width(), box.height()), c.fit) << c.ratio;
    EXPECT_EQ(bannerFit(0, 0, 400, 184), BannerFit::cover) << "no image size: cover";

    const QList<Carousel> items = {
        {"http://a/1.png", "http://a"}, {"http://a/2.png", ""}, {"http://a/3.png", "http://c"}};
    // The second item has an empty second field and is dropped.
    EXPECT_EQ(validBanners(items).size(), 2);
}

TEST_F(DashboardRules, TheNoticeChoice) {
    // The first entry has no tags and the second has show 0, so the third is chosen. Both true and
    // 1 count as shown.
    const Json list = Json::parse(R"([
        {"show": true, "title": "untagged"},
        {"show": 0, "tags": ["OpenClash"], "title": "hidden"},
        {"show": 1, "tags": ["news", "OpenClash"], "content": "body"}
    ])");
    const auto chosen = pickNotice(list);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->title, "") << "no title: the notice centre's title shows";
    EXPECT_EQ(chosen->content, "body");
    EXPECT_FALSE(pickNotice(Json::parse(R"([{"show": true}])")));
    EXPECT_FALSE(pickNotice(Json::array()));
    // A wrong type throws instead of being skipped, so a malformed answer cannot pass for "no
    // notice".
    const QList<const char *> malformed = {
        R"([{"show": "1", "tags": ["OpenClash"]}])",
        R"([{"show": true, "tags": "OpenClash"}])",
        R"([{"show": true, "tags": ["OpenClash"], "title": 5}])",
        R"({"show": true})",
    };
    for (const char *text : malformed)
        EXPECT_THROW(pickNotice(Json::parse(text)), JsonReadError) << text;

    // A "<" followed by a space or a digit does not open a tag; a tag may span lines and be in
    // upper case.
    const QList<std::pair<QString, bool>> bodies = {
        {"<b>bold</b>", true},         {"a < b and 3<4 >", false}, {"x <p\nmulti\nline> y", true},
        {"plain **markdown**", false}, {"<B>upper</B>", true},
    };
    for (const auto &[body, html] : bodies)
        EXPECT_EQ(looksLikeHtml(body), html) << body.toStdString();
    // 80 % of 1200 would be 960, but the width stops at 800. At 600 x 800 both sides follow the 80
    // %: 480 and 640.
    EXPECT_EQ(noticeMaxSize(QSize(1200, 800)).width(), 800);
    EXPECT_EQ(noticeMaxSize(QSize(600, 800)).width(), 480);
    EXPECT_EQ(noticeMaxSize(QSize(600, 800)).height(), 640);
    EXPECT_EQ(dashboardSideMargin(399), 8);
    EXPECT_EQ(dashboardSideMargin(400), 12);
    EXPECT_FALSE(bannersHaveRoom(699));
    EXPECT_TRUE(bannersHaveRoom(700));
}

TEST_F(DashboardRules, CampusModeKeepsTheCustomersHosts) {
    const OrderedMap<QString, QString> customer{{"own.example", "10.0.0.1"},
                                                {"shared.example", "10.0.0.2"}};
    // Three lines must be skipped: the one with two spaces, the one without an address and the one
    // starting with a space.
    const QStringList lines = {"1.1.1.1 campus.example", "2.2.2.2  spaced.example",
                               "3.3.3.3 shared.example", "noaddress.example", " lead.example"};
    const CampusMerge merge = enableCampus(customer, lines, std::nullopt);
    EXPECT_EQ(merge.hosts.value("campus.example"), "1.1.1.1");
    EXPECT_EQ(merge.hosts.value("shared.example"), "3.3.3.3") << "the campus line wins";
    EXPECT_FALSE(merge.hosts.contains("spaced.example"));
    EXPECT_FALSE(merge.hosts.contains("lead.example"));
    EXPECT_EQ(merge.skipped.size(), 3);
    EXPECT_EQ(merge.record.replaced.value("shared.example"), "10.0.0.2");

    // Through the stored record, then disabling.
    const auto record = CampusRecord::fromJson(merge.record.toJson());
    ASSERT_TRUE(record);
    // The cached lines are empty here, so the record alone must remove campus.example and give
    // shared.example its old address back.
    EXPECT_EQ(disableCampus(merge.hosts, record, {}), customer);

    // An entry the customer changed meanwhile stays theirs.
    OrderedMap<QString, QString> edited = merge.hosts;
    edited.insert("campus.example", "9.9.9.9");
    const auto afterEdit = disableCampus(edited, record, {});
    EXPECT_EQ(afterEdit.value("campus.example"), "9.9.9.9");
    EXPECT_EQ(afterEdit.value("shared.example"), "10.0.0.2");

    // Enabling twice does not take the first campus address for the customer's.
    const CampusMerge again = enableCampus(merge.hosts, lines, record);
    EXPECT_EQ(again.record.replaced.value("shared.example"), "10.0.0.2");
    EXPECT_FALSE(again.record.replaced.contains("campus.example"));
    EXPECT_EQ(disableCampus(again.hosts, again.record, {}), customer);

    // No record: the cached lines decide, and only exact entries go.
    OrderedMap<QString, QString> noRecord = merge.hosts;
    // Without a record the customer's earlier address for shared.example is unknown, so the entry
    // goes instead of being restored.
    const auto byLines = disableCampus(noRecord, std::nullopt, lines);
    EXPECT_FALSE(byLines.contains("campus.example"));
    EXPECT_FALSE(byLines.contains("shared.example"));
    EXPECT_EQ(byLines.value("own.example"), "10.0.0.1");
}

} // namespace
} // namespace tw::test
