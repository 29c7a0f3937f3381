#include "common/date_ext.h"
#include "common/num_ext.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(NumFixedTest, TwoDecimalsWithoutTrailingZeros) {
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {1.5, "1.5"}, {2, "2"},        {1024.0, "1024"}, {3.14159, "3.14"}, {0.001, "0"},
        {10, "10"},   {10.10, "10.1"}, {0.999, "1"},     {100.0, "100"},    {1.05, "1.05"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numFixed(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(DateExtTest, ShowAndBeforeNow) {
    const DateTime date = DateTime::fromLocal(2024, 3, 5, 14, 3);
    EXPECT_EQ(show(date), QStringLiteral("2024-03-05"));
    EXPECT_TRUE(isBeforeNow(date));
    EXPECT_FALSE(isBeforeNow(DateTime::now().addMicros(60'000'000)));
    EXPECT_FALSE(isBeforeNow(date, date));
}

TEST(DateExtTest, ElapsedText) {
    // The counted text names its unit and the count it was asked for.
    const ElapsedWords en{
        QStringLiteral("Just"), [](ElapsedUnit unit, std::int64_t count) {
            static const char *const names[] = {"Minutes", "Hours", "Days", "Months", "Years"};
            return QString::number(count) + u' ' + QString::fromLatin1(names[int(unit)]) +
                   (count == 1 ? QStringLiteral("(1)") : QString()) + QStringLiteral(" Ago");
        }};
    constexpr std::int64_t s = 1'000'000, m = 60 * s, h = 60 * m, d = 24 * h;
    const DateTime now = DateTime::fromLocal(2026, 12, 14, 9, 0);
    const struct {
        std::int64_t ago;
        const char *text;
    } cases[] = {
        {30 * s, "Just"},
        {59 * m, "59 Minutes Ago"},
        {60 * m, "1 Hours(1) Ago"},
        {23 * h + 59 * m, "23 Hours Ago"},
        {24 * h, "1 Days(1) Ago"},
        {29 * d, "29 Days Ago"},
        {30 * d, "1 Months(1) Ago"},
        {364 * d, "12 Months Ago"},
        {365 * d, "1 Years(1) Ago"},
        {729 * d, "1 Years(1) Ago"},
        {-5 * d, "Just"},
        {60 * s - 1, "Just"},
        {60 * s, "1 Minutes(1) Ago"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(elapsedText(now.addMicros(-c.ago), now, en), QString::fromLatin1(c.text))
            << c.ago;
}

} // namespace
} // namespace tw
