// The profiles screens' rules: the export name, sync-all's line, the sort
// sheet's move, the edit page's checks and its interval in minutes.

#include "tabs/profiles/profile_rules.h"

#include "l10n/app_localizations.h"
#include "l10n/message_lookup.h"
#include "models/profile.h"

#include "process_wide_environment.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// The pointer itself is not needed. Its initializer registers the environment before main runs the
// tests, and gtest owns and deletes the object.
const auto *const kProfilesRulesTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::ProcessWideEnvironment<l10n::MessageLookup>);

// Forbidden characters are dropped first, then dots at the start: "../../etc/passwd" becomes
// "....etcpasswd" and then "etcpasswd". Names Windows reserves for devices get an underscore, with
// or without an extension. If nothing is left, the fallback "data" is used.
TEST(ProfileRules, ExportNamesAreSafeFileNames) {
    struct Case {
        QString proposed;
        QString expected;
    };
    const QList<Case> cases = {
        {"My profile", "My profile"},
        {"", "data"},
        {"../../etc/passwd", "etcpasswd"},
        {"..\\..\\Windows\\win.ini", "Windowswin.ini"},
        {"a/b\\c", "abc"},
        {"bad\x01name\nx", "badnamex"},
        {"what?<>:\"|*", "what"},
        {"CON", "_CON"},
        {"lpt1.yaml", "_lpt1.yaml"},
        {"trailing. . ", "trailing"},
        {"...", "data"},
        {"  ", "data"},
        {QString::fromUtf8("香港 🇭🇰"), QString::fromUtf8("香港 🇭🇰")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(safeExportName(c.proposed, "data"), c.expected) << c.proposed.toStdString();
}

// The blank and line break at the end belong to the line, so that several failures can be put
// together into one message. A profile without a label is called "data".
TEST(ProfileRules, SyncFailureLineAndTitle) {
    Profile labelled = Profile::normal(QString("Work"), "http://x.test");
    Profile bare = Profile::normal(std::nullopt, "http://y.test");
    EXPECT_EQ(syncFailureLine(labelled, "timed out"), "Work: timed out \n");
    EXPECT_EQ(syncFailureLine(bare, "404"), "data: 404 \n");
    EXPECT_EQ(profileTitle(bare), "data");
}

// `to` is a gap counted before the row is taken out. For {0, 2}, removing "a" shifts the gap from
// 2 to 1, which gives b, a, c. A `from` outside the list changes nothing.
TEST(ProfileRules, TheSortSheetMove) {
    const QStringList abc{"a", "b", "c"};
    struct Case {
        int from, to;
        QStringList expected;
    };
    const QList<Case> cases = {
        {0, 2, {"b", "a", "c"}}, // down by one place: a swap
        {0, 3, {"b", "c", "a"}}, // to the end
        {2, 0, {"c", "a", "b"}}, // up
        {1, 1, {"a", "b", "c"}}, // in place
        {1, 2, {"a", "b", "c"}}, // its own gap below
        {5, 0, {"a", "b", "c"}}, // nothing there
    };
    for (const Case &c : cases)
        EXPECT_EQ(movedRow(abc, c.from, c.to), c.expected) << c.from << "->" << c.to;
}

// The scheme is compared as typed, so "HTTP" is refused. The interval cases reuse the struct, with
// the interval's text in `url`; twenty nines fail because they do not fit a 64-bit integer.
TEST(ProfileRules, FieldChecks) {
    const auto &t = appLocalizations();
    struct Case {
        QString url;
        std::optional<QString> error;
    };
    const QList<Case> urls = {
        {"http://a.test", std::nullopt},
        {"https://a.test", std::nullopt},
        {"ftp://a.test", std::nullopt},
        {"HTTP://a.test", t.profileUrlInvalidValidationDesc()},
        {"a.test", t.profileUrlInvalidValidationDesc()},
        {" http://a.test", t.profileUrlInvalidValidationDesc()},
        {"", t.profileUrlNullValidationDesc()},
    };
    for (const Case &c : urls)
        EXPECT_EQ(checkProfileUrl(c.url), c.error) << c.url.toStdString();
    EXPECT_EQ(checkProfileName(""), t.profileNameNullValidationDesc());
    EXPECT_EQ(checkProfileName(" "), std::nullopt);
    const QList<Case> intervals = {
        {"30", std::nullopt},
        {"0", std::nullopt},
        {"-5", std::nullopt},
        {"", t.profileAutoUpdateIntervalNullValidationDesc()},
        {"1.5", t.profileAutoUpdateIntervalInvalidValidationDesc()},
        {"abc", t.profileAutoUpdateIntervalInvalidValidationDesc()},
        {"99999999999999999999", t.profileAutoUpdateIntervalInvalidValidationDesc()},
    };
    for (const Case &c : intervals)
        EXPECT_EQ(checkUpdateInterval(c.url), c.error) << c.url.toStdString();
}

TEST(ProfileRules, IntervalInMinutes) {
    EXPECT_EQ(intervalMinutes(Profile::kDefaultAutoUpdateDuration), 1440);
    EXPECT_EQ(intervalMinutes(Micros(90'000'000)), 1); // rounded down
    // Thirty minutes are 30 × 60,000,000 = 1,800,000,000 microseconds. Zero is a valid interval,
    // while a text that is no number gives nullopt.
    EXPECT_EQ(intervalFromText("30"), Micros(30LL * 60'000'000));
    EXPECT_EQ(intervalFromText("0"), Micros(0));
    EXPECT_EQ(intervalFromText("x"), std::nullopt);
}

} // namespace
} // namespace tw
