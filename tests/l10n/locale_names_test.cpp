// Canonical and short forms of locale names and their resolution.
#include "l10n/locale_id.h"
#include "l10n/locale_names.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QSet>

using namespace tw;
using namespace tw::l10n;

// "C" has a fixed replacement. Otherwise a hyphen becomes an underscore and the region goes to
// capitals, while the language keeps its case: "ZH-cn" gives "ZH_CN".
TEST(LocaleNames, CanonicalForm) {
    const std::pair<QString, QString> cases[] = {
        {"C", "en_ISO"},
        {"en", "en"},
        {"zh-cn", "zh_CN"},
        {"en_us", "en_US"},
        {"zh_Hant_TW", "zh_Hant_TW"},
        {"fil-ph", "fil_PH"},
        {"abcdef", "abcdef"},
        {"de_DE", "de_DE"},
        {"en-ISO", "en_ISO"},
        {"ZH-cn", "ZH_CN"},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(canonicalizedLocale(name), expected) << name.toStdString();
}

// Two- and three-letter languages come out in lower case, but "ABCD" returns whole and in
// capitals, so a longer name is not simply cut. "invalid" is a case of its own.
TEST(LocaleNames, ShortForm) {
    const std::pair<QString, QString> cases[] = {
        {"invalid", "in"}, {"e", "e"},           {"EN", "en"},
        {"en_US", "en"},   {"zh-Hant-TW", "zh"}, {"ABCD", "ABCD"},
        {"fil-PH", "fil"}, {"FIL", "fil"},       {"zh_Hant_TW", "zh"},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(shortLocale(name), expected) << name.toStdString();
}

// Only a bare code is swapped. "iw_IL" comes back unchanged, so a name with a region has to be
// shortened first, as the resolution below does.
TEST(LocaleNames, RetiredCodesSwapBothWays) {
    const std::pair<QString, QString> cases[] = {
        {"iw", "he"}, {"he", "iw"}, {"fil", "tl"}, {"tl", "fil"}, {"id", "in"},
        {"in", "id"}, {"no", "nb"}, {"nb", "no"},  {"en", "en"},  {"iw_IL", "iw_IL"},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(deprecatedLocale(name), expected) << name.toStdString();
}

TEST(LocaleNames, ResolutionTriesTheCandidatesInOrder) {
    struct Case {
        QString name;
        QSet<QString> known;
        // Empty when no candidate is known, not even "fallback".
        std::optional<QString> expected;
    };
    // The last two cases fix a limit: neither a script is dropped nor another region tried, so
    // "zh_HK" finds nothing although "zh_TW" is known.
    const Case cases[] = {
        {"en_US", {"en", "en_US"}, "en_US"},    // the name itself first
        {"zh-cn", {"zh", "zh_CN"}, "zh_CN"},    // then the canonical form
        {"en_US", {"en"}, "en"},                // then the short form
        {"iw", {"he"}, "he"},                   // the retired code swapped
        {"iw_IL", {"he"}, "he"},                // the swap of the short form
        {"de", {"en", "fallback"}, "fallback"}, // last "fallback"
        {"zh_Hant_TW", {"en", "zh_CN", "zh_TW"}, std::nullopt},
        {"zh_HK", {"en", "zh_CN", "zh_TW"}, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto found =
            verifiedLocale(c.name, [&c](const QString &name) { return c.known.contains(name); });
        EXPECT_EQ(found, c.expected) << c.name.toStdString();
    }
}

TEST(LocaleId, TextFormAndParsing) {
    EXPECT_EQ((LocaleId{"en", {}, std::nullopt}).textForm(), "en");
    EXPECT_EQ((LocaleId{"zh", {}, "CN"}).textForm(), "zh_CN");
    EXPECT_EQ((LocaleId{"zh", "Hant", "TW"}).textForm(), "zh_Hant_TW");
    // An empty region is written like an absent one, without a trailing underscore.
    EXPECT_EQ((LocaleId{"en", {}, ""}).textForm(), "en");

    EXPECT_EQ(LocaleId::fromString(std::nullopt), std::nullopt);
    EXPECT_EQ(LocaleId::fromString(QString("en")), (LocaleId{"en", {}, std::nullopt}));
    EXPECT_EQ(LocaleId::fromString(QString("zh_CN")), (LocaleId{"zh", {}, "CN"}));
    EXPECT_EQ(LocaleId::fromString(QString("zh_Hant_TW")), (LocaleId{"zh", "Hant", "TW"}));
    EXPECT_EQ(LocaleId::fromString(QString("a_b_c_d")), std::nullopt);
    // An empty name still parses, to an empty language; only an absent name or one of four parts
    // gives no locale.
    EXPECT_EQ(LocaleId::fromString(QString("")), (LocaleId{"", {}, std::nullopt}));
}

TEST(LocaleId, FromQtLocale) {
    EXPECT_EQ(LocaleId::fromQLocale(QLocale(QLocale::English, QLocale::UnitedStates)),
              (LocaleId{"en", {}, "US"}));
    EXPECT_EQ(LocaleId::fromQLocale(QLocale(QLocale::Persian, QLocale::Iran)),
              (LocaleId{"fa", {}, "IR"}));
    // The name is kept as "C" here; turning it into "en_ISO" is the work of canonicalizedLocale.
    EXPECT_EQ(LocaleId::fromQLocale(QLocale::c()).textForm(), "C");
}
