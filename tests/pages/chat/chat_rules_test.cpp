// The chat pages' pure rules: which chat a configuration value picks, what
// the web view lets through, and how the customer's data reaches a script.

#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "models/panel_records.h"
#include "pages/chat/chat_choice.h"
#include "pages/chat/chat_scripts.h"
#include "pages/chat/chat_web_rules.h"
#include "process_wide_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace tw {
namespace {

// These checks hand fixed inputs to the chat pages' decision and text-building functions and
// compare the answers exactly, so no page is loaded. Most rules are tables: a loop runs each row
// through the same call, and SCOPED_TRACE names the row that failed. Where time matters it is
// passed in as an argument, so no check waits or depends on the clock. The one stateful object,
// CustomerInput, is made anew for each row, since its answers depend on the calls before. The
// shared environment is registered while globals are initialized, because GoogleTest must have it
// before RUN_ALL_TESTS; GoogleTest then owns and deletes it.
const auto *const kChatRulesTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::ProcessWideEnvironment<l10n::MessageLookup, CommonPrint>);

// The tests hand this text to chooseChat, which must return it unchanged as the message. The two
// format texts below are not passed in, so they must match what chooseChat itself produces.
const QString kNoSubscription = QStringLiteral("No found subscription");
const QString kChatwootFormat = QStringLiteral("Chatwoot配置格式错误");
const QString kSalesmartlyFormat = QStringLiteral("Salesmartly配置格式错误");

TEST(ChatChoiceTest, PicksThePageAndItsAddresses) {
    using K = ChatChoice::Kind;
    // Fields a row leaves out are null strings. QString compares null and empty as equal, so a row
    // names only what its kind fills in.
    struct Case {
        std::optional<QString> value;
        K kind;
        QString base = {}, token = {}, url = {}, message = {};
    };
    const Case cases[] = {
        {std::nullopt, K::failed, {}, {}, {}, kNoSubscription},
        {QString(), K::failed, {}, {}, {}, kNoSubscription},
        {"site-id-123", K::crisp, {}, {}, {}, {}},
        {"chatwoot://chat.example.com/tok123", K::chatwoot, "https://chat.example.com", "tok123"},
        // A token that holds "/" keeps it.
        {"chatwoot://chat.example.com/a/b/c", K::chatwoot, "https://chat.example.com", "a/b/c"},
        {"CHATWOOT://Chat.Example.com/TokEN", K::chatwoot, "https://Chat.Example.com", "TokEN"},
        // A full address: its path is the token.
        {"chatwoot://https://chat.example.com:8443/tok", K::chatwoot,
         "https://chat.example.com:8443", "tok"},
        {"chatwoot://http://127.0.0.1:4000/tok", K::chatwoot, "http://127.0.0.1:4000", "tok"},
        // Customer data never travels in clear text to another machine.
        {"chatwoot://http://chat.example.com/tok", K::failed, {}, {}, {}, kChatwootFormat},
        {"chatwoot://chat.example.com", K::failed, {}, {}, {}, kChatwootFormat},
        {"chatwoot://", K::failed, {}, {}, {}, kChatwootFormat},
        {"chatwoot://chat.example.com/", K::failed, {}, {}, {}, kChatwootFormat},
        {"chatwoot://https://chat.example.com", K::failed, {}, {}, {}, kChatwootFormat},
        {"chatwoot://user@evil.example/tok", K::failed, {}, {}, {}, kChatwootFormat},
        {"salesmartly://", K::failed, {}, {}, {}, kSalesmartlyFormat},
        {"salesmartly:///", K::failed, {}, {}, {}, kSalesmartlyFormat},
        {"salesmartly://https://chat.example.com/Path?x=1",
         K::salesmartly,
         {},
         {},
         "https://chat.example.com/Path?x=1"},
        {"SaleSmartly:///https://chat.example.com/p",
         K::salesmartly,
         {},
         {},
         "https://chat.example.com/p"},
        // Without a scheme the page loads as https.
        {"salesmartly://chat.example.com/p", K::salesmartly, {}, {}, "https://chat.example.com/p"},
        {"salesmartly://http://localhost:9000/p",
         K::salesmartly,
         {},
         {},
         "http://localhost:9000/p"},
        {"salesmartly://http://chat.example.com/p", K::failed, {}, {}, {}, kSalesmartlyFormat},
        {"salesmartly://file:///etc/passwd", K::failed, {}, {}, {}, kSalesmartlyFormat},
        // Read as a host with a port that is no number.
        {"salesmartly://javascript:alert(1)", K::failed, {}, {}, {}, kSalesmartlyFormat},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.value_or(QStringLiteral("<none>")).toStdString());
        const ChatChoice got = chooseChat(c.value, kNoSubscription);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.baseUrl, c.base);
        EXPECT_EQ(got.websiteToken, c.token);
        EXPECT_EQ(got.url, c.url);
        EXPECT_EQ(got.message, c.message);
    }
}

TEST(ChatWebRulesTest, OnlyTheProvidersPagesLoadAndOtherWebLinksTheCustomerFollowsOpenOutside) {
    // An origin is scheme, host and port together. Port 443 equals an https address without a
    // port, while 4001 is not 4000 and http is not https. The host must match whole, so
    // "chat.example.com.evil.org" is foreign although it begins with a listed host.
    const QList<QUrl> origins{QUrl("https://chat.example.com"), QUrl("http://127.0.0.1:4000")};
    using V = NavigationVerdict;
    struct Case {
        const char *url;
        bool mainFrame;
        V byCustomer; // the verdict when the customer's input led to it
        V byPage;     // the verdict when the page went by itself
    };
    // A foreign web address opens outside only when both conditions hold: it is for the main frame
    // and the customer's input led to it. A foreign frame is refused either way, and so are
    // schemes such as file, mailto or javascript, even after a click.
    const Case cases[] = {
        {"https://chat.example.com/chat/embed/", true, V::load, V::load},
        {"https://CHAT.example.com:443/x", true, V::load, V::load},
        {"about:blank", true, V::load, V::load},
        {"http://127.0.0.1:4000/page", true, V::load, V::load},
        {"http://127.0.0.1:4001/page", true, V::openOutside, V::refuse},
        {"http://chat.example.com/x", true, V::openOutside, V::refuse},
        {"https://other.example.org/help", true, V::openOutside, V::refuse},
        {"https://chat.example.com.evil.org/", true, V::openOutside, V::refuse},
        {"https://other.example.org/frame", false, V::refuse, V::refuse},
        {"https://chat.example.com/frame", false, V::load, V::load},
        {"file:///etc/passwd", true, V::refuse, V::refuse},
        {"crisp://open", true, V::refuse, V::refuse},
        {"javascript:alert(1)", true, V::refuse, V::refuse},
        {"data:text/html,hi", true, V::refuse, V::refuse},
        {"mailto:help@example.com", true, V::refuse, V::refuse},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        const QUrl url(QString::fromLatin1(c.url));
        // The two calls differ only in the last argument, so a row whose verdicts differ shows
        // what the customer's input changes.
        EXPECT_EQ(judgeNavigation(url, origins, c.mainFrame, true), c.byCustomer);
        EXPECT_EQ(judgeNavigation(url, origins, c.mainFrame, false), c.byPage);
    }
}

TEST(ChatWebRulesTest, EachInputLetsOneFollowedLinkAndItsRedirectsCountAsTheCustomers) {
    using N = CustomerInput::Navigation;
    // The first three events change the state and return nothing to check; the last three are
    // navigations put to take().
    enum class E { input, drop, settled, link, redirect, other };
    struct Step {
        int atMs;
        E event;
        bool counts = false; // for the navigations
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    // An input stays good for 5000 ms, end included: noted at 1000, it still covers a link at 6000
    // but not one at 6001. Times are milliseconds on one scale per row and only ever rise.
    const Case cases[] = {
        {"no input", {{0, E::link}, {100, E::redirect}, {200, E::other}}},
        {"one input, one link", {{1000, E::input}, {1000, E::link, true}, {1001, E::link}}},
        {"at the end of its lifetime", {{1000, E::input}, {6000, E::link, true}}},
        {"past its lifetime", {{1000, E::input}, {6001, E::link}, {6002, E::link}}},
        {"input again after one was used",
         {{1000, E::input}, {1100, E::link, true}, {9000, E::input}, {9100, E::link, true}}},
        {"two inputs count once",
         {{1000, E::input}, {1200, E::input}, {1300, E::link, true}, {1400, E::link}}},
        {"input is not a redirect or a page's own navigation",
         {{1000, E::input}, {1100, E::redirect}, {1200, E::other}, {1300, E::link, true}}},
        {"a window the input opened used it up",
         {{1000, E::input}, {1100, E::drop}, {1200, E::link}}},
        {"redirects of a followed link count until its page settles",
         {{1000, E::input},
          {1100, E::link, true},
          {1200, E::redirect, true},
          {1300, E::redirect, true},
          {1400, E::settled},
          {1500, E::redirect}}},
        {"a redirect of the page's own link does not count",
         {{1000, E::input}, {1100, E::link, true}, {1200, E::link}, {1300, E::redirect}}},
        {"another navigation ends the followed one",
         {{1000, E::input}, {1100, E::link, true}, {1200, E::other}, {1300, E::redirect}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // State carries from step to step, so each row needs a fresh object; an unspent input from
        // one row would otherwise make a later row's link count.
        CustomerInput input;
        for (const Step &step : c.steps) {
            const std::chrono::milliseconds at(step.atMs);
            switch (step.event) {
            case E::input:
                // A new input replaces an unspent one and does not add to it: after inputs at 1000
                // and 1200, the link at 1300 counts and the one at 1400 does not.
                input.note(at);
                break;
            case E::drop:
                input.drop();
                break;
            case E::settled:
                // Ends the run of redirects that a followed link started, so a redirect at 1500 no
                // longer counts once the page settled at 1400.
                input.pageSettled();
                break;
            case E::link:
                // take() both answers and changes the state, so it must run exactly once per step;
                // EXPECT_EQ evaluates its arguments once. A link that counts spends the input. One
                // that does not count still ends the earlier followed link, so a redirect after it
                // is refused.
                EXPECT_EQ(input.take(N::followedLink, at), step.counts) << step.atMs;
                break;
            case E::redirect:
                // A redirect counts only while a followed link is in progress. It never spends a
                // waiting input: after a refused redirect at 1100, the link at 1300 still counts.
                EXPECT_EQ(input.take(N::redirect, at), step.counts) << step.atMs;
                break;
            case E::other:
                // Any other navigation is refused and ends a followed link's redirects, yet leaves
                // an unspent input for the next link.
                EXPECT_EQ(input.take(N::other, at), step.counts) << step.atMs;
                break;
            }
        }
    }
}

TEST(ChatWebRulesTest, RequestsAreSecureOrStayOnThisMachine) {
    const std::pair<const char *, bool> cases[] = {
        {"https://cdn.example.com/l.js", true},  {"wss://chat.example.com/socket", true},
        {"http://127.0.0.1:4000/l.js", true},    {"ws://localhost:4000/socket", true},
        {"http://[::1]:4000/x", true},           {"http://cdn.example.com/l.js", false},
        {"ws://chat.example.com/socket", false}, {"file:///etc/passwd", false},
        {"ftp://files.example.com/a", false},    {"crisp://x", false},
        {"http://127.0.0.1.evil.org/x", false},
    };
    for (const auto &[url, allowed] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(isRequestAllowed(QUrl(QString::fromLatin1(url))), allowed);
    }
}

TEST(ChatScriptsTest, TextsBecomeLiteralsThatReadBackUnchanged) {
    const QString awkward[] = {
        QStringLiteral("plain"),
        QStringLiteral("quote \" and ' apostrophe"),
        QStringLiteral("back\\slash \\\" mixed"),
        QStringLiteral("line\nbreak\r\nand\ttab"),
        QStringLiteral("</script><script>alert(1)</script>"),
        QStringLiteral("用户 \u2028 sep"),
        QString(),
    };
    for (const QString &text : awkward) {
        const QString literal = scriptLiteral(text);
        // The literal brings its own quotes, so a script template must not add any around it.
        EXPECT_TRUE(literal.startsWith('"') && literal.endsWith('"'));
        // A raw line break inside a quoted JavaScript string is a syntax error and would stop the
        // whole script.
        EXPECT_FALSE(literal.contains('\n'));
        // QJsonDocument parses only an array or object at the top level, so the bare string is
        // wrapped in brackets.
        const QJsonDocument back =
            QJsonDocument::fromJson((QStringLiteral("[") + literal + QStringLiteral("]")).toUtf8());
        // Stops here on a failed parse. Going on would read an empty text from an empty array,
        // which the last row, itself empty, would accept as a match.
        ASSERT_TRUE(back.isArray()) << literal.toStdString();
        EXPECT_EQ(back.array().first().toString(), text);
    }
}

TEST(ChatScriptsTest, CrispDataFromTheSignInPageIsTheGuestsOnly) {
    const CrispCustomer guest = crispCustomer(QStringLiteral("web-1"), std::nullopt, std::nullopt);
    EXPECT_EQ(guest.name, QStringLiteral("用户"));
    EXPECT_EQ(guest.email, QString());
    // The whole text is compared, which also fixes the key order. QJsonObject sorts its keys, so
    // building the text through one would put email first and fail here.
    EXPECT_EQ(crispUploadInfo(guest),
              QStringLiteral("{\"webid\":\"web-1\",\"name\":\"用户\",\"email\":\"\","
                             "\"session_data\":{\"platform\":\"Windows\"}}"));
}

TEST(ChatScriptsTest, CrispDataOfASignedInCustomerKeepsItsOrder) {
    UserInfo user;
    user.email = QStringLiteral("a\"b@example.com");
    SubscribeInfo sub;
    sub.plan.name = QStringLiteral("Pro");
    // Sizes are bytes, shown in units of 1024³: 1610612736 / 1073741824 gives "1.50 GB". Used
    // traffic is u plus d, so two halves of 536870912 give "1.00 GB".
    sub.transferEnable = 1610612736;
    sub.u = 536870912;
    sub.d = 536870912;
    const CrispCustomer c = crispCustomer(QStringLiteral("id\\1"), user, sub);
    // Crisp shows the full address as the name, while the Chatwoot record keeps only the part
    // before the "@".
    EXPECT_EQ(c.name, user.email);
    QStringList keys;
    for (const auto &[k, v] : c.sessionData)
        keys << k;
    EXPECT_EQ(keys, (QStringList{"platform", "plan_name", "expired_at", "transfer_enable",
                                 "used_traffic"}));
    // The subscription's expiry was left unset, which reads as no end date.
    EXPECT_EQ(c.sessionData[2].second, QStringLiteral("Infinite"));
    EXPECT_EQ(c.sessionData[3].second, QStringLiteral("1.50 GB"));
    EXPECT_EQ(c.sessionData[4].second, QStringLiteral("1.00 GB"));
    // Parsed back and not compared as text, so the quote in the address and the backslash in the
    // id must survive escaping.
    const QJsonObject info = QJsonDocument::fromJson(crispUploadInfo(c).toUtf8()).object();
    EXPECT_EQ(info.value("webid").toString(), QStringLiteral("id\\1"));
    EXPECT_EQ(info.value("email").toString(), user.email);
    // The five session entries sit together under session_data and count as one key here.
    EXPECT_EQ(info.keys().size(), 4);
}

TEST(ChatScriptsTest, ChatwootRecordFollowsItsKeyOrderAndMarksAPastExpiry) {
    // A fixed present makes the expiry test repeatable: 1600000000 lies before 1700000000 and so
    // reads as expired.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000);
    const OrderedTexts guest = chatwootCustomer(std::nullopt, std::nullopt, now);
    EXPECT_EQ(jsonObject(guest), QStringLiteral("{\"identifier\":\"\",\"name\":\"用户\","
                                                "\"email\":\"\",\"platform\":\"Windows\"}"));
    UserInfo user;
    user.email = QStringLiteral("jo@example.com");
    // Amounts are whole hundredths: 1234 becomes "¥12.34", and 5 is padded to "¥0.05".
    user.balance = 1234;
    user.commissionBalance = 5;
    SubscribeInfo sub;
    sub.plan.name = QStringLiteral("Basic");
    sub.expiredAt = 1600000000; // before now
    const OrderedTexts record = chatwootCustomer(user, sub, now);
    QStringList keys;
    for (const auto &[k, v] : record)
        keys << k;
    // The checks below read the record by position, so a key added or moved in this list shifts
    // their indexes too.
    EXPECT_EQ(keys,
              (QStringList{"identifier", "name", "email", "platform", "plan_name", "expired_at",
                           "transfer_enable", "used_traffic", "balance", "commission_balance"}));
    EXPECT_EQ(record[1].second, QStringLiteral("jo"));
    EXPECT_EQ(record[5].second, QStringLiteral("Expired!"));
    EXPECT_EQ(record[8].second, QStringLiteral("¥12.34"));
    EXPECT_EQ(record[9].second, QStringLiteral("¥0.05"));
    // A subscription without an account: the balances are empty texts.
    const OrderedTexts noUser = chatwootCustomer(std::nullopt, sub, now);
    EXPECT_EQ(noUser.back().second, QString());
}

TEST(ChatScriptsTest, ExpiryDatesAreWrittenWithWesternDigits) {
    // Noon keeps the moment well away from midnight, where a small shift in time would change the
    // expected day.
    const QDateTime local(QDate(2031, 3, 4), QTime(12, 0));
    const qint64 seconds = local.toSecsSinceEpoch();
    EXPECT_EQ(formatExpiredAt(seconds), QStringLiteral("2031-03-04"));
    // With a present given, a date still ahead of it is written the same way; only one already
    // past would turn into the expired text.
    EXPECT_EQ(formatExpiredAt(seconds, QDateTime(QDate(2030, 1, 1), QTime(0, 0))),
              QStringLiteral("2031-03-04"));
    // The Crisp form has no past test: a past date stays a date.
    EXPECT_EQ(formatExpiredAt(QDateTime(QDate(2001, 12, 9), QTime(8, 0)).toSecsSinceEpoch()),
              QStringLiteral("2001-12-09"));
    EXPECT_EQ(formatExpiredAt(std::nullopt), QStringLiteral("Infinite"));
}

TEST(ChatScriptsTest, SetupScriptsCarryTheValuesAsLiterals) {
    // Pasted in unescaped, this id would close its string after the x and the alert would run as
    // code.
    CrispCustomer c = crispCustomer(QStringLiteral("x\";alert(1);//"), std::nullopt, std::nullopt);
    const QString crisp = crispSetupScript(c, QStringLiteral("https://client.example/l.js"));
    EXPECT_TRUE(crisp.contains(QStringLiteral("webid: \"x\\\";alert(1);//\"")));
    // Looks through the whole script, so the id may not appear unescaped in any other place
    // either.
    EXPECT_FALSE(crisp.contains(QStringLiteral("\"x\";alert")));
    const QString chatwoot =
        chatwootSetupScript(QStringLiteral("https://c.example"), QStringLiteral("t'ok\n"), {});
    // The apostrophe stays as it is because the literal is in double quotes; the line break must
    // become the two characters \n.
    EXPECT_TRUE(chatwoot.contains(QStringLiteral("var WEBSITE_TOKEN = \"t'ok\\n\";")));
}

} // namespace
} // namespace tw
