// The small helpers every screen uses: failure texts, local times, prices,
// traffic and the page clock.

#include "common/bidi_text.h"
#include "common/date_ext.h"
#include "common/error_text.h"
#include "common/num_ext.h"
#include "common/page_clock.h"

#include "fake_page_clock.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tw {
namespace {

// What is removed is the word with its colon and one blank, in this exact case, at any place in
// the text and as often as it occurs.
TEST(WithoutExceptionTextTest, RemovesEveryPrefix) {
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"Exception: token expired", "token expired"},
        {"Exception: Exception: nested", "nested"},
        {"request failed (Exception: timeout)", "request failed (timeout)"},
        {"Exception:no blank stays", "Exception:no blank stays"},
        {"exception: other case stays", "exception: other case stays"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withoutExceptionText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// The minus sign has to be handled apart from the whole part, since -5 / 100 is 0 and would lose
// it. The smallest 64-bit value has no positive counterpart, so simply negating it would overflow.
TEST(FormatPriceTest, HundredthsExactly) {
    const struct {
        std::int64_t cents;
        const char *text;
    } cases[] = {
        {1234, "¥12.34"},
        {0, "¥0.00"},
        {5, "¥0.05"},
        {100, "¥1.00"},
        {-5, "¥-0.05"},
        {-1234, "¥-12.34"},
        // Beyond what a double holds exactly.
        {9'007'199'254'740'993LL, "¥90071992547409.93"},
        {std::numeric_limits<std::int64_t>::min(), "¥-92233720368547758.08"},
    };
    // The formatted price comes wrapped for display inside right-to-left text, so the expected
    // text gets the same wrapping.
    for (const auto &c : cases)
        EXPECT_EQ(formatPrice(c.cents), isolatedLeftToRight(QString::fromUtf8(c.text))) << c.cents;
}

TEST(FormatTrafficTest, GigabytesRoundedHalfUp) {
    // The division gb / 200 drops a fraction: 5368709.12 becomes 5368709. That lies just below
    // half a hundredth and gives 0.00, while one byte more gives 0.01.
    constexpr std::int64_t gb = 1LL << 30;
    const struct {
        std::int64_t bytes;
        const char *text;
    } cases[] = {
        {0, "0.00 GB"},
        {1610612736, "1.50 GB"},
        {100 * gb, "100.00 GB"},
        // 0.005 GB exactly goes up, one byte less goes down.
        {gb / 200 + 1, "0.01 GB"},
        {gb / 200, "0.00 GB"},
        // 0.995 GB rounds into the next whole gigabyte.
        {gb - gb / 200, "1.00 GB"},
        {gb - 1, "1.00 GB"},
        {-1610612736, "-1.50 GB"},
        {-1, "0.00 GB"},
        {std::numeric_limits<std::int64_t>::max(), "8589934592.00 GB"},
    };
    // An amount that rounds to zero shows no minus sign: -1 byte gives "0.00 GB".
    for (const auto &c : cases)
        EXPECT_EQ(formatTraffic(c.bytes), isolatedLeftToRight(QString::fromUtf8(c.text)))
            << c.bytes;
}

TEST(FormatLocalTimeTest, WesternDigitsAndEnglishNamesInEveryLanguage) {
    const QLocale previous;
    // Persian has its own digits and month names, so any use of the default locale in the
    // formatting would show in the result.
    QLocale::setDefault(QLocale(QStringLiteral("fa_IR")));
    // Mid-June 2024 in every time zone.
    const std::optional<QString> text =
        formatLocalTime(1'718'400'000, QStringLiteral("yyyy-MM MMM"));
    // Restored before the checks, because a failed ASSERT leaves the test at once and later tests
    // would then run with the Persian default.
    QLocale::setDefault(previous);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, QStringLiteral("2024-06 Jun"));
}

TEST(FormatLocalTimeTest, NoneOutsideTheWrittenYears) {
    // 253402300800 is 10000-01-01 UTC; a day either side stays out of reach
    // of any zone's offset.
    EXPECT_FALSE(formatLocalTime(253'402'300'800LL + 86'400, QStringLiteral("yyyy")));
    EXPECT_TRUE(formatLocalTime(253'402'300'800LL - 86'400 * 2, QStringLiteral("yyyy")));
    EXPECT_FALSE(formatLocalTime(std::numeric_limits<std::int64_t>::max(), QStringLiteral("yyyy")));
    EXPECT_FALSE(formatLocalTime(std::numeric_limits<std::int64_t>::min(), QStringLiteral("yyyy")));
    // Second 0 is a real time, not a sign for "no time".
    EXPECT_TRUE(formatLocalTime(0, QStringLiteral("yyyy")));
}

TEST(PageClockTest, DelaysFireInDeadlineOrderAtTheirOwnTime) {
    test::FakePageClock clock;
    std::vector<std::pair<int, qint64>> fired;
    // The tag is captured by value because the parameter is gone once record returns, whereas
    // fired and clock live as long as the test.
    const auto record = [&](int tag) {
        return [&, tag] { fired.emplace_back(tag, clock.now().count()); };
    };
    clock.after(PageClock::Millis(2000), record(3));
    clock.after(PageClock::Millis(500), record(1));
    clock.after(PageClock::Millis(1000), record(2));
    clock.after(PageClock::Millis(1000), record(22)); // same deadline: asked later, runs later
    clock.advance(499);
    EXPECT_TRUE(fired.empty());
    // This one step goes from 499 to 2099 and passes three deadlines. Each callback must still see
    // its own deadline as the current time, for example 500, and not 2099.
    clock.advance(1600);
    const std::vector<std::pair<int, qint64>> expected{{1, 500}, {2, 1000}, {22, 1000}, {3, 2000}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(PageClockTest, CancelledAndDestroyedDelaysNeverFire) {
    // The callbacks add 1, 10 and 100, so the sum tells which of them ran. The counter lives
    // outside the block so that it can be read after the clock is gone.
    int fired = 0;
    {
        test::FakePageClock clock;
        const PageClock::Id kept = clock.after(PageClock::Millis(100), [&] { ++fired; });
        const PageClock::Id dropped = clock.after(PageClock::Millis(100), [&] { fired += 10; });
        clock.cancel(dropped);
        EXPECT_FALSE(clock.isPending(dropped));
        EXPECT_TRUE(clock.isPending(kept));
        clock.advance(100);
        EXPECT_EQ(fired, 1);
        clock.cancel(kept); // finished: nothing happens
        clock.after(PageClock::Millis(100), [&] { fired += 100; });
    }
    // The clock ended with its page: the pending delay went with it.
    EXPECT_EQ(fired, 1);
}

TEST(PageClockTest, CountdownTicksEverySecondAndCanStopItself) {
    test::FakePageClock clock;
    std::vector<int> ticks;
    const PageClock::Id id = clock.countdown(3, [&](int remaining) { ticks.push_back(remaining); });
    // The first call, with the full number, comes from within countdown() itself, before any time
    // has passed.
    EXPECT_EQ(ticks, std::vector<int>{3});
    // After 2500 ms the ticks at 1000 and 2000 have run. The one at 3000 brings 0, and with it the
    // countdown ends and is no longer pending.
    clock.advance(2500);
    EXPECT_EQ(ticks, (std::vector<int>{3, 2, 1}));
    clock.advance(500);
    EXPECT_EQ(ticks, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_FALSE(clock.isPending(id));

    std::vector<int> stopped;
    // The call with 60 runs before countdown() has returned, when self is still 0. A callback can
    // use the id only from the second tick on, and here it does so at 58.
    PageClock::Id self = 0;
    self = clock.countdown(60, [&](int remaining) {
        stopped.push_back(remaining);
        if (remaining == 58)
            clock.cancel(self);
    });
    // Ten seconds would bring ten more ticks; only two may arrive, since cancelling from within a
    // tick must hold for the next one.
    clock.advance(10'000);
    EXPECT_EQ(stopped, (std::vector<int>{60, 59, 58}));
}

TEST(PageClockTest, RealClockIsMonotonicAndArmsItsTimer) {
    PageClock clock;
    const PageClock::Millis first = clock.now();
    EXPECT_GE(clock.now(), first);
    // No event loop runs in this test, so the delay can't fire; only its bookkeeping is checked.
    const PageClock::Id id = clock.after(PageClock::Millis(60'000), [] {});
    EXPECT_TRUE(clock.isPending(id));
    clock.cancelAll();
    EXPECT_EQ(clock.pendingCount(), 0);
}

} // namespace
} // namespace tw
