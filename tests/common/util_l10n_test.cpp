#include "common/date_ext_l10n.h"
#include "common/locale_ext.h"

#include "l10n/app_localizations.h"
#include "l10n/locale_id.h"
#include "l10n/plural_forms.h"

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
    EXPECT_EQ(lastUpdateTimeDesc(now.addMicros(-365 * d), now), QStringLiteral("1 Year Ago"));
    EXPECT_EQ(lastUpdateTimeDesc(now.addMicros(5 * m), now), appLocalizations().just());
}

// Each language counts with the word form its tables give for the count:
// English one and other, Russian one, few and many, the others one form.
TEST(LastUpdateTimeDescTest, TheUnitTakesTheFormOfItsCount) {
    constexpr std::int64_t m = 60'000'000, h = 60 * m, d = 24 * h;
    const DateTime now = DateTime::fromLocal(2026, 12, 14, 9, 0);
    const struct {
        const char *locale;
        std::int64_t ago;
        const char *text;
    } cases[] = {
        {"en", 1 * m, "1 Minute Ago"},
        {"en", 2 * m, "2 Minutes Ago"},
        {"en", 1 * h, "1 Hour Ago"},
        {"en", 21 * h, "21 Hours Ago"},
        {"en", 1 * d, "1 Day Ago"},
        {"en", 30 * d, "1 Month Ago"},
        {"en", 60 * d, "2 Months Ago"},
        {"ru", 1 * m, "1 минуту назад"},
        {"ru", 3 * m, "3 минуты назад"},
        {"ru", 5 * m, "5 минут назад"},
        {"ru", 11 * m, "11 минут назад"},
        {"ru", 12 * m, "12 минут назад"},
        {"ru", 21 * m, "21 минуту назад"},
        {"ru", 22 * h, "22 часа назад"},
        {"ru", 1 * d, "1 день назад"},
        {"ru", 2 * d, "2 дня назад"},
        {"ru", 30 * d, "1 месяц назад"},
        {"ru", 120 * d, "4 месяца назад"},
        {"ru", 365 * d, "1 год назад"},
        {"ru", 2 * 365 * d, "2 года назад"},
        {"ru", 5 * 365 * d, "5 лет назад"},
        {"vi", 1 * m, "1 phút trước"},
        {"ja", 1 * d, "1日前"},
        {"zh_CN", 1 * h, "1小时前"},
        {"zh_TW", 2 * h, "2小時前"},
        // One case in every language: the number, the unit and "ago" set
        // apart where the language writes them apart; Japanese and Chinese
        // write them together, Korean joins the counter to its number.
        {"en", 5 * m, "5 Minutes Ago"},
        {"fa", 1 * m, "1 دقیقه پیش"},
        {"ja", 1 * m, "1分前"},
        {"ko", 1 * m, "1분 전"},
        {"ru", 1 * m, "1 минуту назад"},
        {"vi", 5 * m, "5 phút trước"},
        {"zh_CN", 1 * m, "1分钟前"},
        {"zh_TW", 1 * m, "1分鐘前"},
        // Chinese counts months with a measure word.
        {"zh_CN", 30 * d, "1个月前"},
        {"zh_TW", 60 * d, "2個月前"},
        {"fa", 30 * d, "1 ماه پیش"},
        {"ko", 2 * d, "2일 전"},
        // No table: the English words, counted the English way, also for a
        // Chinese locale the tables do not cover.
        {"de", 1 * m, "1 Minute Ago"},
        {"zh_HK", 1 * m, "1 Minute Ago"},
    };
    for (const auto &c : cases) {
        AppLocalizations::load(*LocaleId::fromString(QString::fromLatin1(c.locale)));
        EXPECT_EQ(lastUpdateTimeDesc(now.addMicros(-c.ago), now), QString::fromUtf8(c.text))
            << c.locale << " " << c.ago;
    }
    AppLocalizations::load(LocaleId{QStringLiteral("en"), {}, std::nullopt});
}

TEST(PluralFormTest, RulesOfTheCatalogueLanguages) {
    using l10n::PluralForm;
    using l10n::pluralForm;
    const struct {
        const char *locale;
        std::int64_t count;
        PluralForm form;
    } cases[] = {
        {"en", 1, PluralForm::one},      {"en_US", 1, PluralForm::one},
        {"en", 0, PluralForm::other},    {"en", 11, PluralForm::other},
        {"ru", 1, PluralForm::one},      {"ru", 101, PluralForm::one},
        {"ru", 11, PluralForm::other},   {"ru", 111, PluralForm::other},
        {"ru", 4, PluralForm::few},      {"ru", 34, PluralForm::few},
        {"ru", 14, PluralForm::other},   {"ru", 0, PluralForm::other},
        {"ru", 25, PluralForm::other},   {"ja", 1, PluralForm::other},
        {"zh_CN", 1, PluralForm::other}, {"fa", 1, PluralForm::other},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pluralForm(QString::fromLatin1(c.locale), c.count), c.form)
            << c.locale << " " << c.count;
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
