// Derived values and families: what recomputes, what is told, what is shared.
#include "reactive/computed.h"
#include "reactive/family.h"
#include "reactive/state.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace tw::reactive;

namespace {

// Changing routeMode or port makes the whole value unequal, although systemProxy stays the same;
// the projections below depend on that difference.
struct Settings {
    bool systemProxy = false;
    int routeMode = 0;
    int port = 7890;
    friend bool operator==(const Settings &, const Settings &) = default;
};

TEST(ReactiveComputed, ProjectionsRecomputeOnlyWhenTheProjectedValueChanges) {
    auto context = Context::create();
    auto settings = State<Settings>::create(context);
    auto running = State<std::optional<int>>::create(context);
    auto summary = Computed<QString>::create(context, [=](Scope &s) {
        // The dependency is on the selected value, not on the whole state, so a change elsewhere
        // in the settings does not cause a recompute.
        const bool proxy = s.select(*settings, [](const Settings &v) { return v.systemProxy; });
        const bool started = s.select(*running, [](const auto &v) { return v.has_value(); });
        return QStringLiteral("%1/%2").arg(int(proxy)).arg(int(started));
    });
    QStringList told;
    auto sub = summary->subscribe([&](const QString &v) { told << v; });
    // Subscribing computes the value once but does not report it, so told is still empty.
    ASSERT_EQ(summary->computeCount(), 1);

    struct Case {
        const char *what;
        std::function<void()> change;
        // Running totals since the subscription, not counts for the single case. The cases
        // therefore depend on their order.
        int computes;
        QStringList told;
    };
    const Case cases[] = {
        {"route mode only",
         [&] {
             settings->set({false, 1, 7890});
         },
         1,
         {}},
        {"run-time tick after start", [&] { running->set(1); }, 2, {"0/1"}},
        {"another tick", [&] { running->set(2); }, 2, {"0/1"}},
        {"system proxy",
         [&] {
             settings->set({true, 1, 7890});
         },
         3,
         {"0/1", "1/1"}},
        {"stop", [&] { running->set(std::nullopt); }, 4, {"0/1", "1/1", "1/0"}},
    };
    for (const Case &c : cases) {
        c.change();
        EXPECT_EQ(summary->computeCount(), c.computes) << c.what;
        EXPECT_EQ(told, c.told) << c.what;
    }
}

TEST(ReactiveComputed, AnEqualResultTellsNobodyDownstream) {
    auto context = Context::create();
    auto width = State<double>::create(context, 500);
    auto mode =
        Computed<int>::create(context, [=](Scope &s) { return s.watch(*width) > 600 ? 1 : 0; });
    auto label = Computed<QString>::create(context, [=](Scope &s) {
        return s.watch(*mode) ? QStringLiteral("wide") : QStringLiteral("narrow");
    });
    QStringList told;
    auto sub = label->subscribe([&](const QString &v) { told << v; });
    width->set(550);
    width->set(599);
    // One computation for the subscription and one for each new width. The result was 0 each time,
    // so label was not computed again.
    EXPECT_EQ(mode->computeCount(), 3);
    EXPECT_EQ(label->computeCount(), 1);
    EXPECT_TRUE(told.isEmpty());
    // 700 is above 600, so mode turns from 0 to 1, and this change does reach label.
    width->set(700);
    EXPECT_EQ(label->computeCount(), 2);
    EXPECT_EQ(told, QStringList{"wide"});
}

TEST(ReactiveComputed, UnwatchedStatesComputeOnlyWhenRead) {
    auto context = Context::create();
    auto n = State<int>::create(context, 1);
    auto square =
        Computed<int>::create(context, [=](Scope &s) { return s.watch(*n) * s.watch(*n); });
    for (int i = 2; i < 10; ++i)
        n->set(i);
    // The eight changes cost nothing because nobody has subscribed or read yet.
    EXPECT_EQ(square->computeCount(), 0);
    EXPECT_EQ(square->get(), 81);
    // The second read uses the kept value: 9 * 9 was computed once.
    EXPECT_EQ(square->get(), 81);
    EXPECT_EQ(square->computeCount(), 1);
}

TEST(ReactiveComputed, SourcesFollowWhatTheComputationReads) {
    auto context = Context::create();
    auto useA = State<bool>::create(context, true);
    auto a = State<int>::create(context, 1);
    auto b = State<int>::create(context, 2);
    // The sources are those read in the latest computation, so a change of useA swaps a for b.
    auto pick = Computed<int>::create(
        context, [=](Scope &s) { return s.watch(*useA) ? s.watch(*a) : s.watch(*b); });
    QList<int> told;
    auto sub = pick->subscribe([&](const int &v) { told << v; });
    b->set(20); // not a source now
    EXPECT_EQ(pick->computeCount(), 1);
    useA->set(false);
    a->set(10); // no longer a source
    EXPECT_EQ(pick->computeCount(), 2);
    b->set(30);
    // Switching to b reports 20, the value it was given while it was not a source. The changes of
    // a are not reported.
    EXPECT_EQ(told, (QList<int>{20, 30}));
}

TEST(ReactiveComputed, ReadingWithoutWatchingCreatesNoDependency) {
    auto context = Context::create();
    auto width = State<int>::create(context, 100);
    auto page = State<int>::create(context, 1);
    auto home = Computed<QString>::create(context, [=](Scope &s) {
        // page is watched, while width is just looked up when the text is computed.
        return QStringLiteral("%1@%2").arg(s.watch(*page)).arg(s.read(*width));
    });
    EXPECT_EQ(home->get(), "1@100");
    width->set(200);
    EXPECT_EQ(home->get(), "1@100");
    // The new page causes the recompute, and this also picks up the width changed earlier.
    page->set(2);
    EXPECT_EQ(home->get(), "2@200");
}

TEST(ReactiveComputed, AFailingComputationKeepsThePreviousValueAndTriesAgain) {
    auto context = Context::create();
    auto n = State<int>::create(context, 1);
    auto checked = Computed<int>::create(context, [=](Scope &s) {
        // The watch comes before the throw, so n is a source of the failed computation too, and
        // the next change of n leads to another try.
        const int v = s.watch(*n);
        if (v < 0)
            throw std::runtime_error("negative");
        return v;
    });
    EXPECT_EQ(checked->get(), 1);
    n->set(-1);
    // A failed computation does not throw at the reader; the last good value is returned.
    EXPECT_EQ(checked->get(), 1);
    n->set(3);
    EXPECT_EQ(checked->get(), 3);
}

TEST(ReactiveFamily, MembersAreSharedWhileHeldAndReleasedWithTheLastHolder) {
    auto context = Context::create();
    auto base = State<int>::create(context, 10);
    // Counts the members created, which tells a shared member from a new one.
    int made = 0;
    Family<QString, Computed<int>> plus([&](const QString &key) {
        ++made;
        return Computed<int>::create(context,
                                     [=](Scope &s) { return s.watch(*base) + key.size(); });
    });
    auto first = plus(QStringLiteral("ab"));
    auto again = plus(QStringLiteral("ab"));
    auto other = plus(QStringLiteral("abc"));
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(first->get(), 12);
    first.reset();
    // again still holds the member for "ab", so letting go of first releases nothing.
    EXPECT_EQ(plus.size(), 2u);
    again.reset();
    EXPECT_EQ(plus.size(), 1u);
    // Looking a member up with find does not create it, unlike the call on the next line.
    EXPECT_EQ(plus.find(QStringLiteral("ab")), nullptr);
    // The member is created anew, with 10 + 2 = 12, and is held just for this expression.
    EXPECT_EQ(plus(QStringLiteral("ab"))->get(), 12);
    EXPECT_EQ(made, 3);
}

TEST(ReactiveFamily, AMemberKeepsTheMembersItDependsOnAlive) {
    auto context = Context::create();
    auto base = State<int>::create(context, 1);
    Family<int, Computed<int>> times([=](const int &k) {
        return Computed<int>::create(context, [=](Scope &s) { return s.watch(*base) * k; });
    });
    Family<int, Computed<int>> timesPlusOne([=](const int &k) {
        // The lambda works on a copy of times, yet times.size() below sees the member, so copies
        // of a family share their members. No variable holds the inner member; the dependency
        // alone keeps it alive.
        return Computed<int>::create(context, [=](Scope &s) { return s.watch(times(k)) + 1; });
    });
    auto member = timesPlusOne(3);
    EXPECT_EQ(member->get(), 4);
    EXPECT_EQ(times.size(), 1u);
    base->set(2);
    // 2 * 3 + 1: the change of base passes through the inner member to the outer one.
    EXPECT_EQ(member->get(), 7);
    // Releasing the outer member also drops its dependency, so both families end up empty.
    member.reset();
    EXPECT_EQ(times.size(), 0u);
    EXPECT_EQ(timesPlusOne.size(), 0u);
}

} // namespace
