// Counted texts: one accessor takes the count and gives the whole sentence, in
// the form the count asks for in the language shown, with the number set apart
// from the words where the language writes them apart.
#include "l10n_test_support.h"

#include "l10n/app_localizations.h"
#include "l10n/message_lookup.h"

using namespace tw;

namespace {

using Counted = QString (AppLocalizations::*)(std::int64_t) const;

struct Case {
    const char *locale;
    Counted text;
    std::int64_t count;
    const char *expected;
};

constexpr Counted kRemaining = &AppLocalizations::remainingDays;
constexpr Counted kReset = &AppLocalizations::trafficResetDate;
constexpr Counted kSeconds = &AppLocalizations::secondsCount;
constexpr Counted kNoAnswer = &AppLocalizations::engineNoAnswerWithin;

const Case kCases[] = {
    // English: one and other.
    {"en", kRemaining, 1, "Remaining 1 day, renew now"},
    {"en", kRemaining, 2, "Remaining 2 days, renew now"},
    {"en", kRemaining, 21, "Remaining 21 days, renew now"},
    {"en", kReset, 1, "Traffic will reset in 1 day"},
    {"en", kReset, 0, "Traffic will reset in 0 days"},
    {"en", kSeconds, 1, "1 second"},
    {"en", kSeconds, 59, "59 seconds"},
    {"en", kNoAnswer, 30, "The engine did not answer within 30 s"},
    // Russian: one (1, 21, 101), few (2-4, 22-24) and many (5-20, 25-30, 11-14).
    {"ru", kRemaining, 1, "Остался 1 день, продлите"},
    {"ru", kRemaining, 2, "Осталось 2 дня, продлите"},
    {"ru", kRemaining, 5, "Осталось 5 дней, продлите"},
    {"ru", kRemaining, 11, "Осталось 11 дней, продлите"},
    {"ru", kRemaining, 21, "Остался 21 день, продлите"},
    {"ru", kRemaining, 22, "Осталось 22 дня, продлите"},
    {"ru", kRemaining, 25, "Осталось 25 дней, продлите"},
    {"ru", kRemaining, 112, "Осталось 112 дней, продлите"},
    {"ru", kReset, 1, "Трафик сбросится через 1 день"},
    {"ru", kReset, 2, "Трафик сбросится через 2 дня"},
    {"ru", kReset, 5, "Трафик сбросится через 5 дней"},
    {"ru", kReset, 11, "Трафик сбросится через 11 дней"},
    {"ru", kReset, 21, "Трафик сбросится через 21 день"},
    {"ru", kReset, 22, "Трафик сбросится через 22 дня"},
    {"ru", kReset, 25, "Трафик сбросится через 25 дней"},
    {"ru", kSeconds, 1, "1 секунда"},
    {"ru", kSeconds, 2, "2 секунды"},
    {"ru", kSeconds, 5, "5 секунд"},
    {"ru", kSeconds, 11, "11 секунд"},
    {"ru", kSeconds, 21, "21 секунда"},
    {"ru", kSeconds, 22, "22 секунды"},
    {"ru", kSeconds, 25, "25 секунд"},
    {"ru", kNoAnswer, 30, "Ядро не ответило за 30 секунд"},
    {"ru", kNoAnswer, 21, "Ядро не ответило за 21 секунду"},
    {"ru", kNoAnswer, 2, "Ядро не ответило за 2 секунды"},
    // Persian and Korean write the number apart from the words around it
    // (Korean joins a counter such as 일 or 초 to its number).
    {"fa", kRemaining, 3, "باقی\u200Cمانده 3 روز، تمدید کنید"},
    {"fa", kRemaining, 1, "باقی\u200Cمانده 1 روز، تمدید کنید"},
    {"fa", kReset, 7, "ترافیک در 7 روز دیگر بازنشانی می\u200Cشود"},
    {"fa", kSeconds, 60, "60 ثانیه"},
    {"fa", kNoAnswer, 120, "هسته در 120 ثانیه پاسخ نداد"},
    {"ko", kRemaining, 3, "남은 기간 3일, 지금 갱신"},
    {"ko", kReset, 7, "트래픽이 7일 후에 리셋됩니다"},
    {"ko", kSeconds, 60, "60초"},
    {"ko", kNoAnswer, 30, "코어가 30초 안에 응답하지 않았습니다"},
    // Japanese and Chinese set no blank between a number and its counter.
    {"ja", kRemaining, 3, "残り3日、今すぐ更新"},
    {"ja", kSeconds, 60, "60秒"},
    {"ja", kNoAnswer, 60, "コアが60秒以内に応答しませんでした"},
    {"zh_CN", kRemaining, 12, "剩余12天，立即续费"},
    {"zh_CN", kReset, 7, "已用流量将在7日后重置"},
    {"zh_CN", kNoAnswer, 30, "内核在30秒内没有响应"},
    {"zh_TW", kRemaining, 12, "剩餘12天，立即續費"},
    {"zh_TW", kSeconds, 1, "1秒"},
    {"zh_TW", kNoAnswer, 30, "內核在30秒內沒有響應"},
    {"vi", kRemaining, 12, "Còn 12 ngày, gia hạn ngay"},
    {"vi", kRemaining, 1, "Còn 1 ngày, gia hạn ngay"},
    {"vi", kReset, 7, "Lưu lượng sẽ được khôi phục sau 7 ngày"},
    {"vi", kSeconds, 59, "59 giây"},
    {"vi", kNoAnswer, 30, "Lõi không phản hồi trong 30 giây"},
    // No table for the language: the English sentence, counted the English way.
    {"de", kRemaining, 1, "Remaining 1 day, renew now"},
    {"de", kRemaining, 2, "Remaining 2 days, renew now"},
    {"zh_HK", kSeconds, 1, "1 second"},
};

} // namespace

TEST_F(L10nTest, CountedTextsAreWholeSentencesInTheFormOfTheirCount) {
    for (const Case &c : kCases) {
        AppLocalizations::load(*LocaleId::fromString(QString::fromLatin1(c.locale)));
        EXPECT_EQ((appLocalizations().*c.text)(c.count), QString::fromUtf8(c.expected))
            << c.locale << " " << c.count;
    }
}

TEST_F(L10nTest, CountedTextsBeforeAnyLoadAreEnglish) {
    EXPECT_EQ(appLocalizations().remainingDays(1), "Remaining 1 day, renew now");
    EXPECT_EQ(appLocalizations().secondsCount(2), "2 seconds");
}

// The reset day as decimal text counts like the number; a text that is no
// number stands in the general form.
TEST_F(L10nTest, TrafficResetDateFromDecimalText) {
    AppLocalizations::load(LocaleId{"ru", {}, std::nullopt});
    EXPECT_EQ(appLocalizations().trafficResetDate(QString("21")),
              QString::fromUtf8("Трафик сбросится через 21 день"));
    EXPECT_EQ(appLocalizations().trafficResetDate(QString("3")),
              QString::fromUtf8("Трафик сбросится через 3 дня"));
    EXPECT_EQ(appLocalizations().trafficResetDate(QString("n")),
              QString::fromUtf8("Трафик сбросится через n дней"));
    AppLocalizations::load(LocaleId{"de", {}, std::nullopt});
    EXPECT_EQ(appLocalizations().trafficResetDate(QString("n")), "Traffic will reset in n days");
}

// Titles and questions that used to be joined from pieces are whole texts.
TEST_F(L10nTest, JoinedTitlesAreWholeTexts) {
    const struct {
        const char *locale;
        const char *add;
        const char *edit;
    } cases[] = {
        {"en", "Add profile", "Edit profile"},
        {"fa", "افزودن پروفایل", "ویرایش پروفایل"},
        {"ja", "プロファイルを追加", "プロファイルを編集"},
        {"ko", "프로필 추가", "프로필 편집"},
        {"ru", "Добавить профиль", "Изменить профиль"},
        {"vi", "Thêm cấu hình", "Chỉnh sửa cấu hình"},
        {"zh_CN", "添加配置文件", "编辑配置文件"},
        {"zh_TW", "添加配置文件", "編輯配置文件"},
    };
    for (const auto &c : cases) {
        AppLocalizations::load(*LocaleId::fromString(QString::fromLatin1(c.locale)));
        EXPECT_EQ(appLocalizations().addProfile(), QString::fromUtf8(c.add)) << c.locale;
        EXPECT_EQ(appLocalizations().editProfile(), QString::fromUtf8(c.edit)) << c.locale;
    }
}

// The counting rules are those of the table whose text is shown.
TEST_F(L10nTest, CountingLocaleFollowsTheTableShown) {
    EXPECT_EQ(l10n::countingLocale("remainingDays"), "en");
    AppLocalizations::load(LocaleId{"ru", {}, std::nullopt});
    EXPECT_EQ(l10n::countingLocale("remainingDays"), "ru");
    // A key the Russian table does not hold shows in English, counted so.
    EXPECT_EQ(l10n::countingLocale("twoInputPasswordNotMatch"), "en");
    AppLocalizations::load(LocaleId{"zh", {}, "HK"});
    EXPECT_EQ(l10n::countingLocale("remainingDays"), "en");
}
