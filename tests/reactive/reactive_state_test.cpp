// Value holders: what counts as a change, batches, previous values and
// queued delivery.
#include "log/common_print.h"
#include "process_wide_environment.h"
#include "reactive/computed.h"
#include "reactive/record_state.h"
#include "reactive/state.h"

#include "common/fixed_list.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace tw::reactive;

namespace {
// The code under test logs and fans engine events out through the app's
// process-wide objects.
const auto *const kReactiveStateTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new tw::test::ProcessWideEnvironment<tw::CommonPrint>);

// Equality compares both members. It makes a write of Pair{4, "a"} over an equal value no change,
// and lets the tests compare whole records.
struct Pair {
    int a = 0;
    QString b;
    friend bool operator==(const Pair &, const Pair &) = default;
};

TEST(ReactiveState, OnlyARealChangeIsTold) {
    auto context = Context::create();
    auto number = State<double>::create(context, 1.0);
    // A list counts as changed by object and not by items: writing back the object it holds is no
    // change, while copyWith() gives a new object with equal items and is told.
    auto list = State<tw::FixedList<int>>::create(context, tw::FixedList<int>(3));
    int numberCalls = 0;
    int listCalls = 0;
    auto a = number->subscribe([&](const double &) { ++numberCalls; });
    auto b = list->subscribe([&](const tw::FixedList<int> &) { ++listCalls; });

    struct Case {
        const char *what;
        std::function<bool()> change;
        bool told;
    };
    // NaN is not equal to itself, so a plain == would see a change on every write. The first NaN
    // row has to be told and the repeat must not be.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rows share the two states and run in order, each starting from the value the row before
    // it left. "NaN again" means something only directly after "NaN".
    const Case cases[] = {
        {"same number", [&] { return number->set(1.0); }, false},
        {"other number", [&] { return number->set(1.5); }, true},
        {"NaN", [&] { return number->set(nan); }, true},
        {"NaN again", [&] { return number->set(nan); }, false},
        {"same list object", [&] { return list->set(list->get()); }, false},
        {"new list object over the same items", [&] { return list->set(list->get().copyWith()); },
         true},
    };
    for (const Case &c : cases) {
        // Each row writes to one state, so the sum of both counters has to grow by exactly one or
        // stay as it was.
        const int before = numberCalls + listCalls;
        EXPECT_EQ(c.change(), c.told) << c.what;
        EXPECT_EQ(numberCalls + listCalls - before, c.told ? 1 : 0) << c.what;
    }
}

TEST(ReactiveState, BatchTellsOnceWithTheFinalValueAndThePreviousOne) {
    auto context = Context::create();
    auto state = State<Pair>::create(context, Pair{1, "a"});
    // Derived from the state, with nobody subscribed to it. Reading it inside the batch has to
    // give the value for the current a, so 4 when a is 2.
    auto doubled =
        Computed<int>::create(context, [state](Scope &s) { return s.watch(*state).a * 2; });
    QStringList calls;
    // The listener with two parameters gets the previous value as a pointer, which can be null; -1
    // stands for that case in the recorded text.
    auto sub = state->subscribe([&](const Pair *previous, const Pair &next) {
        calls << QStringLiteral("%1->%2").arg(previous ? previous->a : -1).arg(next.a);
    });
    {
        Batch batch(*context);
        state->set(Pair{2, "a"});
        // Written through at once: the holder and what derives from it.
        EXPECT_EQ(state->get().a, 2);
        EXPECT_EQ(doubled->get(), 4);
        state->set(Pair{3, "a"});
        {
            // The end of a nested batch delivers nothing. Only the outermost one does, so calls is
            // still empty after this block.
            Batch inner(*context);
            state->set(Pair{4, "a"});
        }
        EXPECT_TRUE(calls.isEmpty()) << "told before the outermost batch ended";
    }
    // The previous value is the one last told, 1, and not the 3 that 4 replaced. The values 2 and
    // 3 never reach the listener.
    EXPECT_EQ(calls, QStringList{"1->4"});

    // Back to the told value within one batch: nobody is told.
    {
        Batch batch(*context);
        state->set(Pair{5, "a"});
        state->set(Pair{4, "a"});
    }
    EXPECT_EQ(calls, QStringList{"1->4"});
}

TEST(ReactiveState, FireImmediatelyCallsWithoutAPreviousValue) {
    auto context = Context::create();
    auto state = State<int>::create(context, 7);
    QStringList calls;
    // With fireImmediately the listener is called with the current value, and that call counts as
    // telling it. This is why set(8) then reports 7 as the previous value and not none.
    auto sub = state->subscribe(
        [&](const int *previous, const int &next) {
            calls << QStringLiteral("%1:%2")
                         .arg(previous ? QString::number(*previous) : "none")
                         .arg(next);
        },
        {.fireImmediately = true});
    state->set(8);
    EXPECT_EQ(calls, (QStringList{"none:7", "7:8"}));
}

TEST(ReactiveState, AListenerAddedInsideABatchHearsOnlyLaterChanges) {
    // Another listener is already there, so the state still has 0 -> 1 to tell
    // when the newcomer joins.
    struct Case {
        const char *what;
        Delivery delivery;
        // Decides whether the newcomer is called on joining, which happens inside the batch with
        // the value 1 and no previous value.
        bool fireImmediately;
        bool changeAfterJoining;
        QStringList told;
    };
    // The newcomer joins at 1, so 0 must not appear in any row. A later set(2) gives "1:2" with or
    // without the immediate call, and without a later change only the immediate call is recorded.
    const Case cases[] = {
        {"batch end", Delivery::batchEnd, false, false, {}},
        {"batch end, immediate", Delivery::batchEnd, true, false, {"none:1"}},
        {"batch end, changed later", Delivery::batchEnd, false, true, {"1:2"}},
        {"batch end, immediate, changed later", Delivery::batchEnd, true, true, {"none:1", "1:2"}},
        {"queued", Delivery::queued, false, false, {}},
        {"queued, immediate", Delivery::queued, true, false, {"none:1"}},
        {"queued, changed later", Delivery::queued, false, true, {"1:2"}},
    };
    for (const Case &c : cases) {
        // A new context and state for each row, so that no pending delivery or told value carries
        // over.
        auto context = Context::create();
        auto state = State<int>::create(context, 0);
        QStringList earlier;
        auto first = state->subscribe([&](const int &next) { earlier << QString::number(next); },
                                      {.delivery = c.delivery});
        QStringList told;
        // Declared outside the batch block, so the handle is still alive when the batch end or the
        // event loop delivers.
        Subscription late;
        {
            Batch batch(*context);
            state->set(1);
            late = state->subscribe(
                [&](const int *previous, const int &next) {
                    told << QStringLiteral("%1:%2")
                                .arg(previous ? QString::number(*previous) : "none")
                                .arg(next);
                },
                {.delivery = c.delivery, .fireImmediately = c.fireImmediately});
            if (c.changeAfterJoining)
                state->set(2);
        }
        // Needed for the queued rows; in the batch end rows the listeners have been told by now.
        QCoreApplication::processEvents();
        EXPECT_EQ(told, c.told) << c.what;
        // The earlier listener was last told 0, so it hears one change with the final value: 2 if
        // the state changed again, otherwise 1.
        EXPECT_EQ(earlier, QStringList{c.changeAfterJoining ? "2" : "1"}) << c.what;
    }
}

TEST(ReactiveState, AListenerThatJoinedMidwayHearsAReturnToTheOldValue) {
    auto context = Context::create();
    auto state = State<int>::create(context, 0);
    int earlierCalls = 0;
    auto first = state->subscribe([&](const int &) { ++earlierCalls; });
    QStringList told;
    Subscription late;
    {
        Batch batch(*context);
        state->set(1);
        late = state->subscribe([&](const int *previous, const int &next) {
            // Reading previous without a null check holds here because fireImmediately is off: the
            // listener's first call follows a change from the 1 it joined at.
            told << QStringLiteral("%1:%2").arg(*previous).arg(next);
        });
        // Whether there is something to tell is decided for each listener and not once for the
        // state, so this one write is silent for one and news for the other.
        state->set(0);
    }
    // The first listener was told 0 and sees 0 again; the newcomer saw 1.
    EXPECT_EQ(earlierCalls, 0);
    EXPECT_EQ(told, QStringList{"1:0"});
}

TEST(ReactiveState, ListenersThatChangeStatesAreFollowedInTheSameDelivery) {
    auto context = Context::create();
    auto source = State<int>::create(context, 0);
    auto mirror = State<int>::create(context, 0);
    auto label = Computed<QString>::create(
        context, [mirror](Scope &s) { return QString::number(s.watch(*mirror)); });
    QStringList seen;
    auto a = source->subscribe([&](const int &v) { mirror->set(v * 10); });
    auto b = label->subscribe([&](const QString &v) { seen << v; });
    // The 4 becomes 40 in mirror through the first listener, and then "40" in label. All of it is
    // delivered before set returns, with no event loop turn.
    source->set(4);
    EXPECT_EQ(seen, QStringList{"40"});
}

TEST(ReactiveState, ListenersThatNeverSettleAreStoppedAndLogged) {
    auto context = Context::create();
    auto state = State<int>::create(context, 0);
    // Each call writes a value one higher than the one it was told, so there is a new change to
    // deliver after every round.
    auto sub = state->subscribe([&](const int &v) { state->set(v + 1); });
    state->set(1); // must return
    // Only a lower bound: more than 100 steps have to be followed before the delivery is cut off,
    // and the exact limit is left open.
    EXPECT_GT(state->get(), 100);
}

TEST(ReactiveState, AFailingListenerDoesNotStopTheOthers) {
    auto context = Context::create();
    auto state = State<int>::create(context, 0);
    int told = 0;
    // Subscribed before the counting listener, so that one is reached only if the exception is
    // caught around each single call. It must not come out of set either, or the test would fail
    // there.
    auto a = state->subscribe([](const int &) { throw std::runtime_error("broken listener"); });
    auto b = state->subscribe([&](const int &) { ++told; });
    state->set(1);
    EXPECT_EQ(told, 1);
}

TEST(ReactiveState, QueuedListenersAreToldOncePerTurnWithTheLatestValue) {
    auto context = Context::create();
    auto state = State<int>::create(context, 0);
    QList<int> queued;
    QList<int> batchEnd;
    auto a = state->subscribe([&](const int &v) { queued << v; }, {.delivery = Delivery::queued});
    auto b = state->subscribe([&](const int &v) { batchEnd << v; });
    for (int i = 1; i <= 100; ++i)
        state->set(i);
    // No batch surrounds the loop, so each set is a delivery of its own for the batchEnd listener,
    // while the queued one has heard nothing yet.
    EXPECT_EQ(batchEnd.size(), 100);
    EXPECT_TRUE(queued.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(queued, QList<int>{100});
    // A second turn with no new change shows that the hundred writes left no further delivery
    // waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(queued, QList<int>{100});
    // Changed and changed back within the turn: nothing new to tell.
    state->set(5);
    state->set(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(queued, QList<int>{100});
}

TEST(ReactiveState, SlicesWriteIntoTheirRecordBeforeAnyoneIsTold) {
    auto context = Context::create();
    auto record = RecordState<Pair>::create(context, Pair{1, "x"});
    auto a = std::make_shared<FieldState<Pair, int>>(record, &Pair::a);
    // This slice has no listener; its write shows up only through the record.
    auto b = std::make_shared<FieldState<Pair, QString>>(record, &Pair::b);
    QStringList calls;
    // Reads the record from inside the slice's listener, to show that the record already holds the
    // new value when the slice tells its own.
    auto onA = a->subscribe([&](const int &v) {
        calls << QStringLiteral("a=%1 record.a=%2").arg(v).arg(record->get().a);
    });
    auto onRecord = record->subscribe([&](const Pair &p) { calls << "record " + p.b; });
    // Writing the value already held returns false and tells nobody, so calls stays empty until
    // the batch.
    EXPECT_FALSE(a->set(1));
    {
        Batch batch(*context);
        EXPECT_TRUE(a->set(2));
        EXPECT_TRUE(b->set("y"));
        EXPECT_EQ(record->get(), (Pair{2, "y"}));
    }
    // The record's listener comes first although the slice's was subscribed earlier. Two slice
    // writes in one batch make a single record call.
    EXPECT_EQ(calls, (QStringList{"record y", "a=2 record.a=2"}));
}

#ifndef QT_NO_DEBUG
// Compiled only where QT_NO_DEBUG is not set, so a release build expects nothing here. The context
// is made inside the death statement, which places it in the child process, and the write from the
// second thread is what has to end that process.
TEST(ReactiveStateDeathTest, UseOffTheUiThreadStops) {
    // The threadsafe style runs the test program afresh for the child instead of continuing from a
    // bare fork, which matters for a statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto context = Context::create();
            auto state = State<int>::create(context, 0);
            std::thread other([&] { state->set(1); });
            other.join();
        },
        "off the UI thread");
}
#endif

} // namespace
