/*
 * Pins down, with fixed inputs, how the support rules turn panel values into what a customer sees:
 * words, times, notice fields, usage levels, expiry, transfer amounts, entries and links. Several
 * tests run a table of rows through one function and print the row's input when it fails. The
 * fixture holds the time zone at Shanghai, so expected dates can be written out literally.
 * Language is shared by the whole process, so tests of translated text either load a language
 * first or take the expected text from the same catalogue.
 */
#include "pages/support/support_rules.h"

#include "l10n/app_localizations.h"
#include "l10n/locale_id.h"
#include "models/panel_remote_config.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>

namespace tw::support {
namespace {

// The panel's times read in one zone whatever the machine says.
class SupportRulesTest : public ::testing::Test {
protected:
    // Setting the variable alone is not enough: tzset makes the C library read TZ again before a
    // test formats a time.
    void SetUp() override {
        m_oldTz = qgetenv("TZ");
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
    void TearDown() override {
        qputenv("TZ", m_oldTz);
        tzset();
    }

private:
    QByteArray m_oldTz;
};

TEST_F(SupportRulesTest, StatusWordsAreThePanelsAndUnknownBeyondTheTable) {
    // Only 0, 1 and 2 have words. The other rows probe below the table and past its end, where the
    // fallback must answer instead of an out-of-range lookup.
    const struct {
        qint64 value;
        const char *status;
    } cases[] = {{0, "待处理"}, {1, "已关闭"}, {2, "已处理"},
                 {5, "未知"},   {-1, "未知"},  {7, "未知"}};
    for (const auto &c : cases)
        EXPECT_EQ(ticketStatusText(c.value), QString::fromUtf8(c.status)) << c.value;
}

// The priority reads in the customer's language, a blank after the colon
// where the language sets one; a value the panel has no word for stays "未知".
TEST_F(SupportRulesTest, PriorityInTheCustomersLanguage) {
    const struct {
        const char *locale;
        qint64 level;
        const char *line;
    } cases[] = {
        {"en", 0, "Priority: Low"},     {"en", 1, "Priority: Medium"},
        {"en", 2, "Priority: High"},    {"en", 5, "Priority: 未知"},
        {"en", -1, "Priority: 未知"},   {"fa", 2, "اولویت: زیاد"},
        {"ru", 0, "Приоритет: Низкий"}, {"ko", 1, "우선순위: 중간"},
        {"ja", 2, "優先度:高"},         {"zh_CN", 0, "优先级:低"},
        {"zh_TW", 1, "優先級:中"},      {"vi", 2, "Mức ưu tiên: Cao"},
    };
    for (const auto &c : cases) {
        // ticketPriorityText takes only the level and reads the language from process-wide state,
        // so the locale must be loaded before each call. The parsed locale is dereferenced
        // unchecked: a new row needs a tag that fromString accepts.
        AppLocalizations::load(*LocaleId::fromString(QString::fromLatin1(c.locale)));
        EXPECT_EQ(ticketPriorityText(c.level), QString::fromUtf8(c.line))
            << c.locale << " " << c.level;
    }
    // The loop ends with Vietnamese loaded, and that would outlast this test. English is needed
    // here for "High", the bare word without the "Priority:" label.
    AppLocalizations::load(*LocaleId::fromString(QStringLiteral("en")));
    EXPECT_EQ(ticketLevelText(2), QStringLiteral("High"));
}

TEST_F(SupportRulesTest, PanelTimesInLocalTimeWithTheirSpecialCases) {
    const AppLocalizations &l = appLocalizations();
    EXPECT_EQ(panelTime(0), QStringLiteral("1970-01-01 08:00")); // the epoch, no special case
    // 1735660800 is 16:00 UTC on 31 December 2024; eight hours ahead, in Shanghai, it is midnight
    // of the new year. A reading in UTC would show the wrong year.
    EXPECT_EQ(panelTime(1735660800), QStringLiteral("2025-01-01 00:00"));
    // messageTime differs from panelTime here: zero and negative values mean that no time is
    // known, while panelTime(0) above prints the epoch.
    EXPECT_EQ(messageTime(0), l.unknownTime());
    EXPECT_EQ(messageTime(-5), l.unknownTime());
    EXPECT_EQ(messageTime(1735660800), QStringLiteral("2025-01-01 00:00"));
    // So many seconds lie beyond any date that can be shown, so all three functions must give the
    // error text, not a wrapped or empty date.
    const qint64 far = std::numeric_limits<qint64>::max();
    EXPECT_EQ(panelTime(far), l.timeError());
    EXPECT_EQ(messageTime(far), l.timeError());
    EXPECT_EQ(panelDate(far), l.timeError());
    EXPECT_EQ(panelDate(1741305600), QStringLiteral("2025-03-07"));
}

TEST_F(SupportRulesTest, OnlyTrueOrOneListsANoticeAndOtherKindsFailTheLoad) {
    // shown has three outcomes: listed, hidden, and no value when the whole load fails. An absent
    // key merely hides the notice, but a key that is present with null, a string or a fraction
    // such as 1.0 fails. An integer other than 1 is valid and hides it.
    const struct {
        const char *json;
        std::optional<bool> shown;
    } cases[] = {{R"({"show": true})", true},        {R"({"show": 1})", true},
                 {R"({"show": false})", false},      {R"({"show": 0})", false},
                 {R"({"show": 2})", false},          {R"({})", false},
                 {R"({"show": "1"})", std::nullopt}, {R"({"show": 1.0})", std::nullopt},
                 {R"({"show": null})", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(noticeShown(Json::parse(c.json)), c.shown) << c.json;
}

TEST_F(SupportRulesTest, NoticeFieldsHaveTheirDefaults) {
    // A value of the wrong kind is treated like a missing one: the null title falls back to "公告"
    // and the numeric content to an empty string. Neither makes the notice fail, unlike a wrong
    // kind in "show".
    const Json bare = Json::parse(R"({"title": null, "content": 5, "img_url": ""})");
    EXPECT_EQ(noticeTitle(bare), QStringLiteral("公告"));
    EXPECT_EQ(noticeContent(bare), QString());
    EXPECT_EQ(noticeImage(bare), QString());
    EXPECT_FALSE(noticeDate(bare).has_value());
    const Json full = Json::parse(
        R"({"title": "维护", "content": "x", "img_url": "http://a/b.png", "created_at": 1741305600})");
    EXPECT_EQ(noticeTitle(full), QStringLiteral("维护"));
    EXPECT_EQ(noticeImage(full), QStringLiteral("http://a/b.png"));
    EXPECT_EQ(noticeDate(full), QStringLiteral("2025-03-07"));
    // The same number as in the full notice, but quoted: a string is not converted, so there is no
    // date.
    EXPECT_FALSE(noticeDate(Json::parse(R"({"created_at": "1741305600"})")).has_value());
}

TEST_F(SupportRulesTest, AnElementMakesHtmlAndEverythingElseMarkdown) {
    // By these rows, a tag needs a letter directly after "<" and a closing ">" later. "3 <4 >" has
    // a digit there, "a < b" a blank, and "x <a" never closes, so all of them stay Markdown. Case
    // does not matter, and a self-closing tag counts.
    const struct {
        const char *content;
        bool html;
    } cases[] = {{"<b>bold</b>", true},
                 {"<P>upper case</P>", true},
                 {"line<br/>break", true},
                 {"a < b and 3 <4 >", false},
                 {"**bold** and _em_", false},
                 {"# Heading\n\n[link](https://x.test)", false},
                 {"x <a", false},
                 {"", false}};
    for (const auto &c : cases)
        EXPECT_EQ(looksLikeHtml(QString::fromUtf8(c.content)), c.html) << c.content;
}

TEST_F(SupportRulesTest, UsageLevelsCompareIntegersAtTheirBoundaries) {
    // The limits belong to the lower level: 70 of 100 is still normal and 71 is a warning, 90 is
    // still a warning and 91 is critical. With nothing allowed the level is normal and the share
    // 0, whatever was used, which also avoids a division by zero. The share is held between 0 and
    // 1: 300 of 100 gives 1, and -5 of 100 gives 0.
    const struct {
        qint64 used;
        qint64 allowed;
        UsageLevel level;
        double share;
    } cases[] = {
        {0, 0, UsageLevel::normal, 0},
        {500, 0, UsageLevel::normal, 0},
        {70, 100, UsageLevel::normal, 0.7},
        {71, 100, UsageLevel::warning, 0.71},
        {90, 100, UsageLevel::warning, 0.9},
        {91, 100, UsageLevel::critical, 0.91},
        {300, 100, UsageLevel::critical, 1},
        {-5, 100, UsageLevel::normal, 0},
        // Near the top of the integers nothing overflows.
        {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(),
         UsageLevel::critical, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(usageLevel(c.used, c.allowed), c.level) << c.used << "/" << c.allowed;
        // Shares such as 0.7 have no exact binary form, so they are compared with a tolerance of a
        // few last-place units. The level above must match exactly.
        EXPECT_DOUBLE_EQ(usageShare(c.used, c.allowed), c.share) << c.used << "/" << c.allowed;
    }
}

TEST_F(SupportRulesTest, ExpiryTextFollowsTheFirstRuleThatApplies) {
    const AppLocalizations &l = appLocalizations();
    SubscribeInfo info;
    // A plan id other than zero means that there is a plan. expiredAt is left as it starts, which
    // is the unlimited case checked further down.
    info.plan.id = 3;
    const qint64 now = 1741305600;
    using K = Expiry::Kind;
    EXPECT_EQ(expiryOf(std::nullopt, now).kind, K::noPlan);
    EXPECT_EQ(expiryOf(std::nullopt, now).text, l.PleasebuyPlan());
    SubscribeInfo noPlan = info;
    noPlan.plan.id = 0;
    noPlan.expiredAt = now - 10; // no plan wins over expired
    EXPECT_EQ(expiryOf(noPlan, now).kind, K::noPlan);
    EXPECT_EQ(expiryOf(info, now).kind, K::unlimited);
    EXPECT_EQ(expiryOf(info, now).text, l.noExpired());
    EXPECT_TRUE(expiryOf(info, now).tappable());
    info.expiredAt = now - 1;
    EXPECT_EQ(expiryOf(info, now).kind, K::expired);
    EXPECT_EQ(expiryOf(info, now).text, l.expired() + QStringLiteral("!"));
    info.expiredAt = now; // the boundary second is not expired yet
    EXPECT_EQ(expiryOf(info, now).kind, K::active);
    EXPECT_FALSE(expiryOf(info, now).tappable());
    // now is 08:00 on 7 March in Shanghai, so one day more is 08:00 on 8 March, and an active plan
    // shows that date alone.
    info.expiredAt = now + 86400;
    EXPECT_EQ(expiryOf(info, now).text, QStringLiteral("2025-03-08"));
    // A time too far ahead to be a date must not break the text: it becomes the same error text
    // that panelDate gives.
    info.expiredAt = std::numeric_limits<qint64>::max();
    EXPECT_EQ(expiryOf(info, now).text, l.timeError());
}

TEST_F(SupportRulesTest, TransferAmountsAreWholeYuanWithinTheCommission) {
    const AppLocalizations &l = appLocalizations();
    const QString input = l.pleaseInputAmount();
    const QString more = l.amountMoreThanBalance();
    // typed is in whole yuan, while commission and the amount sent are in hundredths: "10" becomes
    // 1000 and just fits a commission of 1000, while "11" would be 1100 and is refused. There are
    // two refusals: input for text that is not a positive whole number, more for a number above
    // the commission. A number too long for the integer type still counts as a number, so it gets
    // more.
    const struct {
        const char *typed;
        qint64 commission;
        std::optional<qint64> sent;
        QString refusal;
    } cases[] = {
        {"10", 1000, 1000, {}},
        {" 1 0 ", 1000, 1000, {}}, // blanks ignored
        {"+5", 1000, 500, {}},
        {"007", 1000, 700, {}},
        {"11", 1000, std::nullopt, more},
        {"0", 1000, std::nullopt, input},
        {"-5", 1000, std::nullopt, input},
        {"-0", 1000, std::nullopt, input},
        {"1.5", 1000, std::nullopt, input},
        {"ten", 1000, std::nullopt, input},
        {"", 1000, std::nullopt, input},
        {"١٠", 1000, std::nullopt, input}, // only Western digits
        {"1", 0, std::nullopt, more},
        // The largest amount whose hundredths are representable, and one above it.
        {"92233720368547758", std::numeric_limits<qint64>::max(), 9223372036854775800, {}},
        {"92233720368547759", std::numeric_limits<qint64>::max(), std::nullopt, more},
        {"99999999999999999999999", std::numeric_limits<qint64>::max(), std::nullopt, more},
    };
    for (const auto &c : cases) {
        const auto result = transferAmount(QString::fromUtf8(c.typed), c.commission);
        // The alternative is asserted first, because std::get on the wrong one throws. It is named
        // std::int64_t, not qint64, since the two can be distinct types on 64-bit Linux and the
        // variant must be asked for the exact one.
        if (c.sent) {
            ASSERT_TRUE(std::holds_alternative<std::int64_t>(result)) << c.typed;
            EXPECT_EQ(std::get<std::int64_t>(result), *c.sent) << c.typed;
        } else {
            ASSERT_TRUE(std::holds_alternative<Refusal>(result)) << c.typed;
            EXPECT_EQ(std::get<Refusal>(result).message, c.refusal) << c.typed;
        }
    }
}

TEST_F(SupportRulesTest, EntriesFollowTheCachedConfiguration) {
    // Without a cached configuration, traffic details and tickets stay available, and the entries
    // that need an address or a switch from the panel are hidden.
    const SupportEntries none = supportEntries(std::nullopt);
    EXPECT_TRUE(none.trafficDetail && none.tickets);
    EXPECT_FALSE(none.customerService || none.website || none.group || none.giftCard);

    RemoteConfig config;
    // Zero hides an entry, and a value other than zero shows it: exchange at 2 here and
    // trafficDetails at 3 below both count as on.
    config.trafficDetails = 0;
    config.onlineTicket = 0;
    config.exchange = 2;
    config.hostSource = QStringLiteral("https://site.test");
    SupportEntries e = supportEntries(config);
    EXPECT_FALSE(e.trafficDetail || e.tickets || e.customerService || e.group);
    EXPECT_TRUE(e.website && e.giftCard);
    // The fields feed entries that their names do not suggest: crisp turns on customerService,
    // while customer holds the group's address.
    config.crisp = QStringLiteral("id");
    config.customer = QStringLiteral("https://group.test");
    config.exchange = 0;
    config.trafficDetails = 3;
    e = supportEntries(config);
    EXPECT_TRUE(e.customerService && e.group && e.trafficDetail);
    EXPECT_FALSE(e.giftCard);
}

TEST_F(SupportRulesTest, LinksAndCopiedCodesComeFromTheConfiguration) {
    // Gives an empty string when an address was found, so a link that wrongly succeeds fails the
    // comparison with the expected message.
    const auto failure = [](const std::variant<QString, Refusal> &v) {
        return std::holds_alternative<Refusal>(v) ? std::get<Refusal>(v).message : QString();
    };
    EXPECT_EQ(failure(linkAddress(std::nullopt, QStringLiteral("website"))),
              QStringLiteral("无法获取配置信息"));
    // A fresh configuration has no addresses, so each kind of link is refused with its own
    // message. An unknown kind such as "mail" is told apart from a known one whose address is
    // missing.
    RemoteConfig config;
    EXPECT_EQ(failure(linkAddress(config, QStringLiteral("website"))),
              QStringLiteral("无法获取官方网站地址"));
    EXPECT_EQ(failure(linkAddress(config, QStringLiteral("group"))),
              QStringLiteral("无法获取群组地址"));
    EXPECT_EQ(failure(linkAddress(config, QStringLiteral("mail"))),
              QStringLiteral("未知的链接类型"));
    config.customer = QStringLiteral("https://group.test");
    EXPECT_EQ(std::get<QString>(linkAddress(config, QStringLiteral("group"))),
              QStringLiteral("https://group.test"));

    EXPECT_FALSE(inviteCopyText(std::nullopt, QStringLiteral("XYZ")).has_value());
    // The link and the code are joined with nothing between them, so "abc" and "XYZ" give
    // "abcXYZ"; the prefix has to bring its own separator.
    config.inviteLink = QStringLiteral("abc");
    EXPECT_EQ(inviteCopyText(config, QStringLiteral("XYZ")), QStringLiteral("abcXYZ"));
    // An empty link still copies the bare code. Only a missing configuration gives nothing to
    // copy.
    config.inviteLink.clear();
    EXPECT_EQ(inviteCopyText(config, QStringLiteral("XYZ")), QStringLiteral("XYZ"));
}

} // namespace
} // namespace tw::support
