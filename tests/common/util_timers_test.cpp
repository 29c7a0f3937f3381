/*
 * Checks the debouncer and the throttler with real Qt timers on a running event loop. The timing
 * tests queue lambdas under a tag or a key, then spin the loop with waitUntil or QTest::qWait
 * until the counters those lambdas write have changed. The tests of failing jobs also put
 * WarningCapture in place of Qt's message handler; its list of lines is shared by the whole
 * process, so they clear it before they start.
 */
#include "common/debouncer.h"
#include "common/throttler.h"
#include "event_loop.h"
#include "l10n/message_lookup.h"
#include "process_wide_environment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <stdexcept>

using namespace std::chrono_literals;

namespace tw {
namespace {

// Registered during static initialisation, so it is in place before the tests run. googletest owns
// the object from here on; nothing else may delete it.
const auto *const kUtilTimersTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::ProcessWideEnvironment<l10n::MessageLookup, Debouncer, Throttler>);

using test::waitUntil;

// Collects the warnings Qt's logging receives while alive.
class WarningCapture {
public:
    // The replaced handler is kept so that the destructor can put it back. Captures must therefore
    // end in the reverse order of their creation.
    WarningCapture() { m_previous = qInstallMessageHandler(&WarningCapture::handle); }
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    // Static because a Qt message handler is a plain function pointer with no object to write to.
    // The list outlives each capture.
    static QStringList &lines() {
        static QStringList captured;
        return captured;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtWarningMsg)
            lines() << text;
    }
    QtMessageHandler m_previous = nullptr;
};

TEST(DebouncerTest, BurstRunsOnlyTheLastCall) {
    Debouncer d;
    QList<int> runs;
    QElapsedTimer clock;
    clock.start();
    qint64 lastCallAt = 0;
    for (int i = 1; i <= 3; ++i) {
        // Read before the call, so the measured span includes the whole timer wait and the lower
        // bound below holds.
        lastCallAt = clock.elapsed();
        d.call(
            DebounceTag::applyProfile, [&runs, i] { runs.append(i); }, 40ms);
        QTest::qWait(10);
    }
    ASSERT_TRUE(waitUntil([&] { return !runs.isEmpty(); }));
    EXPECT_GE(clock.elapsed() - lastCallAt, 36); // Qt's coarse timers may fire up to 5 % early
    // Longer than another full 40 ms delay, so a replaced call that was still armed would show up
    // in the list.
    QTest::qWait(60);
    EXPECT_EQ(runs, QList<int>{3});
    EXPECT_FALSE(d.isPending(DebounceTag::applyProfile));
}

TEST(DebouncerTest, DifferentTagsBothRun) {
    Debouncer d;
    int a = 0, b = 0;
    d.call(
        DebounceTag::updateGroups, [&] { ++a; }, 10ms);
    d.call(
        DebounceTag::savePreferences, [&] { ++b; }, 10ms);
    ASSERT_TRUE(waitUntil([&] { return a == 1 && b == 1; }));
}

TEST(DebouncerTest, LongerReplacementWaitsItsOwnDuration) {
    Debouncer d;
    int runs = 0;
    d.call(
        DebounceTag::updateDelay, [&] { ++runs; }, 10ms);
    d.call(
        DebounceTag::updateDelay, [&] { runs += 10; }, 80ms);
    // Past the first call's 10 ms but short of the second's 80 ms. A surviving first timer would
    // have made runs 1 here, and 11 at the end instead of 10.
    QTest::qWait(40);
    EXPECT_EQ(runs, 0);
    ASSERT_TRUE(waitUntil([&] { return runs != 0; }));
    EXPECT_EQ(runs, 10);
}

TEST(DebouncerTest, CancelStopsThePendingCallAndIsHarmlessWhenIdle) {
    Debouncer d;
    d.cancel(DebounceTag::renderPause); // nothing pending
    int runs = 0;
    d.call(
        DebounceTag::renderPause, [&] { ++runs; }, 10ms);
    d.cancel(DebounceTag::renderPause);
    QTest::qWait(40);
    EXPECT_EQ(runs, 0);
}

TEST(DebouncerTest, FunctionCanRearmItsOwnTagAndAFailureLeavesNoEntry) {
    Debouncer d;
    int runs = 0;
    // The lambda refers to the variable that holds it, so that variable must outlive every pending
    // call. Runs 1 and 2 arm the tag again, run 3 does not.
    std::function<void()> again = [&] {
        if (++runs < 3)
            d.call(DebounceTag::updateGroups, again, 5ms);
    };
    d.call(DebounceTag::updateGroups, again, 5ms);
    ASSERT_TRUE(waitUntil([&] { return runs == 3; }));

    // The entry is gone before the function runs.
    bool pendingInside = true;
    // The flag starts as true, so the wait ends only if the function ran and found its own tag no
    // longer pending.
    d.call(
        DebounceTag::changeProxy, [&] { pendingInside = d.isPending(DebounceTag::changeProxy); },
        5ms);
    ASSERT_TRUE(waitUntil([&] { return !pendingInside; }));
}

TEST(DebouncerTest, AFailingJobIsLoggedAndTheNextCallRuns) {
    WarningCapture capture;
    WarningCapture::lines().clear();
    Debouncer d;
    d.call(
        DebounceTag::updateGroups, [] { throw std::runtime_error("no groups"); }, 0ms);
    ASSERT_TRUE(waitUntil([&] { return !d.isPending(DebounceTag::updateGroups); }));
    int runs = 0;
    d.call(
        DebounceTag::updateGroups, [&] { ++runs; }, 0ms);
    ASSERT_TRUE(waitUntil([&] { return runs == 1; }));
    EXPECT_EQ(WarningCapture::lines().filter(QStringLiteral("no groups")).size(), 1)
        << WarningCapture::lines().join(u'\n').toStdString();
    EXPECT_TRUE(WarningCapture::lines().first().contains(QStringLiteral("updateGroups")));
}

TEST(ThrottlerTest, AFailingJobIsLoggedAndTheNextWindowRuns) {
    WarningCapture capture;
    WarningCapture::lines().clear();
    Throttler t;
    // Throws an int, which carries no message text, so the warning can only be recognised by its
    // key.
    t.call(
        QStringLiteral("logs"), [] { throw 42; }, 0ms);
    ASSERT_TRUE(waitUntil([&] { return !t.isOpen(QStringLiteral("logs")); }));
    int runs = 0;
    EXPECT_FALSE(t.call(
        QStringLiteral("logs"), [&] { ++runs; }, 0ms));
    ASSERT_TRUE(waitUntil([&] { return runs == 1; }));
    ASSERT_EQ(WarningCapture::lines().size(), 1);
    EXPECT_TRUE(WarningCapture::lines().first().contains(QStringLiteral("logs")));
}

TEST(DebouncerTest, GlobalInstanceIsOne) {
    EXPECT_EQ(&debouncer(), &debouncer());
}

TEST(ThrottlerTest, FirstCallOfAWindowRunsOnceAtItsEnd) {
    Throttler t;
    int first = 0, second = 0, third = 0;
    // The result tells whether a window was already open for the key: false for the call that
    // opens one, true for a call that falls inside it and is dropped.
    EXPECT_FALSE(t.call(
        QStringLiteral("logs"), [&] { ++first; }, 30ms));
    EXPECT_TRUE(t.call(
        QStringLiteral("logs"), [&] { ++second; }, 30ms));
    EXPECT_EQ(first, 0);
    ASSERT_TRUE(waitUntil([&] { return first == 1; }));
    EXPECT_FALSE(t.isOpen(QStringLiteral("logs")));
    // After the window a call opens a new one.
    EXPECT_FALSE(t.call(
        QStringLiteral("logs"), [&] { ++third; }, 10ms));
    ASSERT_TRUE(waitUntil([&] { return third == 1; }));
    QTest::qWait(20);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST(ThrottlerTest, KeysHaveSeparateWindows) {
    Throttler t;
    int a = 0, b = 0;
    EXPECT_FALSE(t.call(
        QStringLiteral("request"), [&] { ++a; }, 10ms));
    EXPECT_FALSE(t.call(
        QStringLiteral("logs"), [&] { ++b; }, 10ms));
    ASSERT_TRUE(waitUntil([&] { return a == 1 && b == 1; }));
    EXPECT_EQ(&throttler(), &throttler());
}

} // namespace
} // namespace tw
