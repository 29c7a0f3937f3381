// Listener lifetimes: owners and handles that go during a delivery, with a
// queued delivery pending, members released by their own listeners, and
// contexts that go first.
#include "reactive/computed.h"
#include "reactive/family.h"
#include "reactive/state.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using namespace tw::reactive;

namespace {

// Destroying a QObject owner has to end its subscription at once, even when a delivery is already
// under way and the victim is next in line. The second change, set(2), shows that the listener is
// gone for good and was not just passed over once.
TEST(ReactiveLifetime, OwnerDestroyedInsideAnotherListenersCallIsNotCalled) {
    auto context = Context::create();
    auto state = State<int>::create(context, 0);
    auto victim = std::make_unique<QObject>();
    int victimCalls = 0;
    int killerCalls = 0;
    QObject killer;
    // The killer was subscribed first, so it runs first.
    state->subscribe(&killer, [&](const int &) {
        ++killerCalls;
        victim.reset();
    });
    state->subscribe(victim.get(), [&](const int &) { ++victimCalls; });
    EXPECT_EQ(state->listenerCount(), 2u);
    state->set(1);
    EXPECT_EQ(killerCalls, 1);
    EXPECT_EQ(victimCalls, 0);
    EXPECT_EQ(state->listenerCount(), 1u);
    state->set(2);
    EXPECT_EQ(victimCalls, 0);
}

// The store (its context and states) goes away inside a listener; the
// delivery under way must not touch it afterwards (AddressSanitizer run).
TEST(ReactiveLifetime, AListenerThatDestroysTheWholeStoreEndsTheDeliverySafely) {
    // Members are initialised in declaration order, so context has to stay first: the initialisers
    // of a and b both use it.
    struct Store {
        std::shared_ptr<Context> context = Context::create();
        std::shared_ptr<State<int>> a = State<int>::create(context, 0);
        std::shared_ptr<State<int>> b = State<int>::create(context, 0);
    };
    for (const Delivery delivery : {Delivery::batchEnd, Delivery::queued}) {
        auto store = std::make_unique<Store>();
        // A weak pointer lets the test watch the context without becoming one of its holders.
        std::weak_ptr<Context> context = store->context;
        int calls = 0;
        // The listener captures first by reference while first is still being initialised. That
        // holds because fireImmediately is off, so nothing calls the listener before subscribe has
        // returned.
        Subscription first = store->a->subscribe(
            [&](const int &) {
                ++calls;
                first.reset();
                store.reset();
            },
            {.delivery = delivery});
        Subscription second =
            store->b->subscribe([&](const int &) { ++calls; }, {.delivery = delivery});
        {
            // The batch makes both changes pending before a's listener runs. With batchEnd the
            // listeners run from this Batch's destructor, so the store lets go of the context
            // while that destructor is still at work on it.
            Batch batch(*store->context);
            store->a->set(1);
            store->b->set(1);
        }
        // The queued round makes its two calls here; the batchEnd round has already made them when
        // the batch closed.
        QCoreApplication::processEvents();
        // b's handle still lives, so b's listener is told in the same delivery.
        EXPECT_EQ(calls, 2);
        EXPECT_FALSE(store);
        // The handle second is still alive at this point, so this also shows that a Subscription
        // does not keep the context alive.
        EXPECT_TRUE(context.expired());
    }
}

TEST(ReactiveLifetime, HandleResetInsideAnotherListenersCallStopsIt) {
    auto context = Context::create();
    auto state = State<int>::create(context, 0);
    // Declared ahead of the first listener, which captures it by reference, and filled in only
    // after that listener is subscribed.
    Subscription second;
    int secondCalls = 0;
    auto first = state->subscribe([&](const int &) { second.reset(); });
    second = state->subscribe([&](const int &) { ++secondCalls; });
    state->set(1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_FALSE(second.isActive());
}

TEST(ReactiveLifetime, OwnerDestroyedWithAQueuedDeliveryPendingIsNotCalled) {
    auto context = Context::create();
    auto logs = State<int>::create(context, 0);
    auto owner = std::make_unique<QObject>();
    int calls = 0;
    logs->subscribe(owner.get(), [&](const int &) { ++calls; }, {.delivery = Delivery::queued});
    Subscription handle =
        logs->subscribe([&](const int &) { ++calls; }, {.delivery = Delivery::queued});
    logs->set(1);
    // Both ways of ending a subscription are used between the change and the event loop turn: the
    // first listener goes with its QObject, the second with its handle.
    owner.reset();
    handle.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(logs->hasListeners());
}

TEST(ReactiveLifetime, OwnerDestroyedByAQueuedListenerOfTheSameTurn) {
    auto context = Context::create();
    auto a = State<int>::create(context, 0);
    auto b = State<int>::create(context, 0);
    auto owner = std::make_unique<QObject>();
    int ownerCalls = 0;
    QObject killer;
    // The killer listens to a and the owner to b, so a delivery pending on one state has to notice
    // an owner destroyed by the listener of another.
    a->subscribe(&killer, [&](const int &) { owner.reset(); }, {.delivery = Delivery::queued});
    b->subscribe(owner.get(), [&](const int &) { ++ownerCalls; }, {.delivery = Delivery::queued});
    a->set(1);
    b->set(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(ownerCalls, 0);
}

TEST(ReactiveLifetime, AMemberReleasedByItsOwnListenerFinishesItsDeliverySafely) {
    auto context = Context::create();
    auto base = State<int>::create(context, 0);
    // The lambdas copy the shared pointers, so each member keeps base alive by itself. For key 1
    // the member is base + 1: 1 at the start and 6 after base->set(5).
    Family<int, Computed<int>> plus([=](const int &k) {
        return Computed<int>::create(context, [=](Scope &s) { return s.watch(*base) + k; });
    });
    auto member = plus(1);
    int calls = 0;
    Subscription first;
    Subscription second;
    first = member->subscribe([&](const int &) {
        ++calls;
        first.reset();
        second.reset();
        member.reset(); // the last holder goes inside the member's own delivery
    });
    second = member->subscribe([&](const int &) { ++calls; });
    base->set(5);
    EXPECT_EQ(calls, 1);
    // The family does not keep a member alive: with the last outside holder gone, it counts no
    // entry for key 1.
    EXPECT_EQ(plus.size(), 0u);
}

TEST(ReactiveLifetime, StatesOutliveTheirContextHandleAndPendingTurnsGoWithIt) {
    // Declared outside the block because the listener refers to it and the event loop runs after
    // the block has ended.
    int calls = 0;
    {
        auto context = Context::create();
        auto state = State<int>::create(context, 0);
        auto sub = state->subscribe([&](const int &) { ++calls; }, {.delivery = Delivery::queued});
        context.reset(); // the state still holds it
        state->set(1);
    } // state, listener and context go with a queued turn pending
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST(ReactiveLifetime, ListenersAddedDuringADeliveryWaitForTheNextChange) {
    auto context = Context::create();
    auto state = State<int>::create(context, 0);
    // Keeps the handle of the late listener, which would otherwise end together with the callback
    // that made it.
    std::vector<Subscription> later;
    QList<int> lateValues;
    auto first = state->subscribe([&](const int &) {
        // Without this guard set(2) would subscribe yet another listener.
        if (later.empty())
            later.push_back(state->subscribe([&](const int &v) { lateValues << v; }));
    });
    state->set(1);
    EXPECT_TRUE(lateValues.isEmpty());
    state->set(2);
    EXPECT_EQ(lateValues, QList<int>{2});
}

} // namespace
