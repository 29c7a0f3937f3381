#include "common/async_utils.h"
#include "common/completer.h"
#include "common/off_thread.h"
#include "common/other.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include "run_task.h"

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace tw {
namespace {

template <class T> T run(QCoro::Task<T> task) {
    return test::runTask(std::move(task));
}

QCoro::Task<int> valueAfter(int value, std::chrono::milliseconds delay) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
    co_return value;
}

QCoro::Task<int> failAfter(std::chrono::milliseconds delay) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
    throw std::runtime_error("boom");
}

TEST(CompleterTest, AllWaitersGetTheFirstOutcomeOnly) {
    Completer<QString> c;
    QString a, b;
    auto waitA = [&]() -> QCoro::Task<void> { a = co_await c.future(); };
    auto waitB = [&]() -> QCoro::Task<void> { b = co_await c.future(); };
    auto ta = waitA();
    auto tb = waitB();
    EXPECT_TRUE(c.complete(QStringLiteral("x")));
    EXPECT_FALSE(c.complete(QStringLiteral("y")));
    EXPECT_EQ(a, QStringLiteral("x"));
    EXPECT_EQ(b, QStringLiteral("x"));
    EXPECT_EQ(run(c.future()), QStringLiteral("x")); // already completed: no wait
}

TEST(CompleterTest, ErrorReachesTheWaiter) {
    Completer<int> c;
    QTimer::singleShot(5ms, [c]() mutable {
        c.completeError(std::make_exception_ptr(std::runtime_error("bad")));
    });
    EXPECT_THROW(run(c.future()), std::runtime_error);
}

TEST(RetryTest, RunsUntilTheTestAcceptsAtMostThreeTimes) {
    const struct {
        QList<int> answers;
        int expectedRuns;
        std::optional<int> result; // none: fails with "unknown error"
    } cases[] = {
        {{1, 1, 1}, 1, 1},
        {{0, 0, 7}, 3, 7},
        {{0, 5, 9}, 2, 5},
        {{0, 0, 0, 4}, 3, std::nullopt},
    };
    for (const auto &c : cases) {
        int runs = 0;
        auto task = [&]() -> QCoro::Task<int> { co_return c.answers.at(runs++); };
        auto retryIf = [](int v) { return v == 0; };
        if (c.result) {
            EXPECT_EQ(run(retry(task, retryIf)), *c.result);
        } else {
            try {
                run(retry(task, retryIf));
                ADD_FAILURE() << "retry should fail";
            } catch (const std::runtime_error &e) {
                EXPECT_STREQ(e.what(), "unknown error");
            }
        }
        EXPECT_EQ(runs, c.expectedRuns);
    }
}

TEST(RetryTest, TaskErrorEndsItAtOnce) {
    int runs = 0;
    auto task = [&]() -> QCoro::Task<int> {
        ++runs;
        co_return co_await failAfter(1ms);
    };
    EXPECT_THROW(run(retry(task, [](int) { return true; })), std::runtime_error);
    EXPECT_EQ(runs, 1);
}

TEST(RetryTest, WaitsForAsynchronousRuns) {
    int runs = 0;
    auto task = [&]() -> QCoro::Task<int> { co_return co_await valueAfter(++runs, 2ms); };
    EXPECT_EQ(run(retry(task, [](int v) { return v < 2; })), 2);
}

TEST(WithTimeoutTest, ResultInTimeWins) {
    bool fallbackCalled = false;
    EXPECT_EQ(run(withTimeout(valueAfter(5, 5ms), 200ms,
                              [&] {
                                  fallbackCalled = true;
                                  return -1;
                              })),
              5);
    EXPECT_FALSE(fallbackCalled);
}

TEST(WithTimeoutTest, FallbackAfterTheTimeoutAndLateResultIsDropped) {
    Completer<int> source;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run(withTimeout(source.future(), 20ms, [] { return -1; })), -1);
    EXPECT_GE(clock.elapsed(), 18); // Qt's coarse timers may fire up to 5 % early
    source.complete(5);             // late: nobody sees it, nothing breaks
}

TEST(WithTimeoutTest, ErrorsOfTaskAndFallbackPassThrough) {
    EXPECT_THROW(run(withTimeout(failAfter(2ms), 200ms, [] { return 0; })), std::runtime_error);
    Completer<int> never;
    EXPECT_THROW(
        run(withTimeout(never.future(), 5ms, []() -> int { throw std::logic_error("fallback"); })),
        std::logic_error);
}

TEST(SafeFutureTest, OnLastRunsAfterTimeoutPlusDelayEvenWhenTheReplyCameInTime) {
    Completer<QString> reply;
    QElapsedTimer clock;
    clock.start();
    qint64 lastAt = -1;
    QTimer::singleShot(5ms, [reply]() mutable { reply.complete(QStringLiteral("pong")); });
    auto result = run(safeFuture(
        reply, 40ms, [] { return QStringLiteral("default"); }, [&] { lastAt = clock.elapsed(); }));
    EXPECT_EQ(result, QStringLiteral("pong"));
    EXPECT_EQ(lastAt, -1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastAt >= 0; }, 2000));
    EXPECT_GE(lastAt,
              (40 + 300) * 9 / 10); // not before timeout + 300 ms (coarse timers: 5 % early)
}

TEST(SafeFutureTest, NoReplyGivesTheFallbackThenOnLast) {
    Completer<QString> reply;
    int lastRuns = 0;
    auto result = run(safeFuture(
        reply, 10ms, [] { return QStringLiteral("default"); }, [&] { ++lastRuns; }));
    EXPECT_EQ(result, QStringLiteral("default"));
    EXPECT_EQ(lastRuns, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastRuns == 1; }, 2000));
}

// Requests made from a timer's slot while nested loops run (a reply awaited
// inside another one): every clean-up still runs once.
TEST(SafeFutureTest, CleanUpsRunAfterNestedEventLoops) {
    int lastRuns = 0;
    int withContextRuns = 0;
    QObject owner;
    QTimer outer;
    outer.setSingleShot(true);
    QObject::connect(&outer, &QTimer::timeout, [&] {
        for (int i = 0; i < 3; ++i) {
            QTimer::singleShot(1ms, [&] {
                Completer<QString> inner;
                QTimer::singleShot(1ms,
                                   [inner]() mutable { inner.complete(QStringLiteral("inner")); });
                EXPECT_EQ(run(safeFuture(
                              &owner, inner, 3ms, [] { return QStringLiteral("d"); },
                              [&] { ++withContextRuns; })),
                          QStringLiteral("inner"));
            });
            Completer<QString> reply;
            QTimer::singleShot(3ms, [reply]() mutable { reply.complete(QStringLiteral("pong")); });
            EXPECT_EQ(run(safeFuture(
                          reply, 6ms, [] { return QStringLiteral("d"); }, [&] { ++lastRuns; })),
                      QStringLiteral("pong"));
        }
    });
    outer.start(1ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastRuns == 3 && withContextRuns == 3; }, 3000))
        << lastRuns << " " << withContextRuns;
    QTest::qWait(50);
    EXPECT_EQ(lastRuns, 3);
    EXPECT_EQ(withContextRuns, 3);
}

// The clean-up belongs to its owner: an owner that is gone before the time
// is never called back (its pending entries went with it).
TEST(SafeFutureTest, CleanUpGoesWithItsOwner) {
    auto owner = std::make_unique<QObject>();
    bool ran = false;
    auto *raw = owner.get();
    Completer<QString> reply;
    auto result = run(safeFuture(
        raw, reply, 5ms, [] { return QStringLiteral("default"); },
        [&] {
            ran = true;
            EXPECT_EQ(raw->objectName(), QString()); // would touch a destroyed owner
        }));
    EXPECT_EQ(result, QStringLiteral("default"));
    owner.reset();
    QTest::qWait(5 + 300 + 100);
    EXPECT_FALSE(ran);

    // A living owner gets its clean-up at timeout + 300 ms, also when the reply came in time.
    QObject living;
    QElapsedTimer clock;
    clock.start();
    qint64 lastAt = -1;
    Completer<QString> second;
    QTimer::singleShot(2ms, [second]() mutable { second.complete(QStringLiteral("pong")); });
    EXPECT_EQ(run(safeFuture(
                  &living, second, 20ms, [] { return QStringLiteral("default"); },
                  [&] { lastAt = clock.elapsed(); })),
              QStringLiteral("pong"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastAt >= 0; }, 2000));
    EXPECT_GE(lastAt, (20 + 300) * 9 / 10);
}

// Work off the UI thread ends with its value, or raises its very exception on
// the awaiting side (not Qt's wrapper around it).
TEST(RunOffThreadTest, GivesTheValueOrRaisesTheWorksOwnException) {
    EXPECT_EQ(run(runOffThread([] { return QStringLiteral("decoded"); })),
              QStringLiteral("decoded"));
    bool ran = false;
    run(runOffThread([&ran] { ran = true; }));
    EXPECT_TRUE(ran);
    try {
        run(runOffThread([]() -> int { throw FormatError("bad part"); }));
        ADD_FAILURE() << "the work's error should reach the caller";
    } catch (const FormatError &e) {
        EXPECT_STREQ(e.what(), "bad part");
    }
    EXPECT_THROW(run(runOffThread([] { throw FormatError("no value"); })), FormatError);
}

} // namespace
} // namespace tw
