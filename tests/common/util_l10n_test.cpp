#include "common/date_ext_l10n.h"
#include "common/locale_ext.h"

#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(LastUpdateTimeDescTest, EnglishWordsFromTheCatalogue) {
    AppLocalizations::load(LocaleId{QStringLiteral("en"), {}, std::nullopt});
    constexpr std::int64_t m = 60'000'000, d = 24 * 60 * m;
    const DateTime now = DateTime::fromLocal(2026, 12, 14, 9, 0);
    EXPECT_EQ(lastUpdateTimeDesc(now.addMicros(-30'000'000), now), appLocalizations().just());
    EXPECT_EQ(lastUpdateTimeDesc(now.addMicros(-59 * m), now), QStringLiteral("59 Minutes Ago"));
    EXPECT_EQ(lastUpdateTimeDesc(now.addMicros(-3 * d), now), QStringLiteral("3 Days Ago"));
    EXPECT_EQ(lastUpdateTimeDesc(now.addMicros(-365 * d), now), QStringLiteral("1 Years Ago"));
    EXPECT_EQ(lastUpdateTimeDesc(now.addMicros(5 * m), now), appLocalizations().just());
}

TEST(LocaleForStringTest, Parts) {
    using other::getLocaleForString;
    EXPECT_FALSE(getLocaleForString(std::nullopt).has_value());
    EXPECT_FALSE(getLocaleForString(QStringLiteral("a_b_c_d")).has_value());
    EXPECT_EQ(getLocaleForString(QStringLiteral("en")),
              (LocaleId{QStringLiteral("en"), {}, std::nullopt}));
    EXPECT_EQ(getLocaleForString(QStringLiteral("zh_CN")),
              (LocaleId{QStringLiteral("zh"), {}, QStringLiteral("CN")}));
    EXPECT_EQ(getLocaleForString(QStringLiteral("zh_Hant_TW")),
              (LocaleId{QStringLiteral("zh"), QStringLiteral("Hant"), QStringLiteral("TW")}));
    const auto empty = getLocaleForString(QString());
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->language.isEmpty());
}

} // namespace
} // namespace tw
