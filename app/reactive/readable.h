#pragma once

// A state whose value can be read and listened to, whatever computes it.
//
//     const Config &config = state.get();                 // the current value
//     Subscription s = state.subscribe([](const T &next) { ... });
//     state.subscribe(this, [this](const T *previous, const T &next) { ... });
//     state.subscribe(this, fn, {.delivery = Delivery::queued});
//
// A listener is told once per batch, with the final value, and only when that
// value differs from the one it was last told (A, B, A within one batch tells
// nobody). Queued listeners are told at most once per turn of the event loop.
// A listener added inside a batch hears only what changes after it joined.
// Listeners belong either to a Subscription handle or to a QObject owner:
// nothing is called after the handle is reset or the owner is destroyed, also
// when that happens during a delivery or with a queued one pending.

#include "reactive/context.h"
#include "reactive/equality.h"
#include "reactive/node.h"
#include "reactive/subscription.h"
#include "reactive/ui_thread.h"

#include <QObject>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace tw::reactive {

namespace detail {

template <class T> struct Listener final : ListenerBase {
    std::function<void(const T *previous, const T &next)> call;
    // Set for a listener that joined while a change was still to be told:
    // what it found then. It hears only what changed after that.
    struct Joined {
        std::uint64_t version;
        T value;
    };
    std::optional<Joined> joined;
};

template <class T> struct Channel {
    std::vector<std::shared_ptr<Listener<T>>> listeners;
    std::optional<T> delivered; // the value the listeners were last told
    std::uint64_t deliveredVersion = 0;
};

} // namespace detail

template <class T> class Readable : public Node {
public:
    using ValueType = T;

    // The current value, brought up to date first. The reference stays
    // valid until the state changes.
    const T &get() {
        TW_ASSERT_UI_THREAD();
        refresh();
        return peek();
    }

    // A listener takes (const T &next) or (const T *previous, const T &next);
    // previous is null only for the immediate first call.
    template <class Fn> Subscription subscribe(Fn &&fn, SubscribeOptions options = {}) {
        auto listener = makeListener(std::forward<Fn>(fn), options);
        std::weak_ptr<Node> self = weak_from_this();
        Subscription handle(self, listener);
        attach(listener, options);
        return handle;
    }

    // Bound to `owner`: ends when the owner is destroyed.
    template <class Fn> void subscribe(QObject *owner, Fn &&fn, SubscribeOptions options = {}) {
        Q_ASSERT(owner);
        auto listener = makeListener(std::forward<Fn>(fn), options);
        bindToOwner(listener, owner);
        attach(listener, options);
    }

    bool hasListeners() const override {
        return !m_batchEnd.listeners.empty() || !m_queued.listeners.empty();
    }
    std::size_t listenerCount() const {
        return m_batchEnd.listeners.size() + m_queued.listeners.size();
    }

protected:
    using Node::Node;

    // The held or last computed value; only called after refresh().
    virtual const T &peek() = 0;

    void settle() override {
        if (!m_batchEnd.listeners.empty()) {
            refresh();
            deliver(m_batchEnd);
        }
        if (!m_queued.listeners.empty())
            context()->scheduleTurn(*this);
    }

    void deliverQueued() override {
        if (m_queued.listeners.empty())
            return;
        refresh();
        deliver(m_queued);
    }

    void removeListener(const ListenerBase *listener) override {
        for (detail::Channel<T> *channel : {&m_batchEnd, &m_queued}) {
            auto &list = channel->listeners;
            const auto it = std::find_if(list.begin(), list.end(),
                                         [&](const auto &l) { return l.get() == listener; });
            if (it == list.end())
                continue;
            list.erase(it);
            if (list.empty())
                channel->delivered.reset();
            return;
        }
    }

private:
    template <class Fn>
    static std::shared_ptr<detail::Listener<T>> makeListener(Fn &&fn, SubscribeOptions options) {
        auto listener = std::make_shared<detail::Listener<T>>();
        listener->delivery = options.delivery;
        using F = std::decay_t<Fn>;
        if constexpr (std::is_invocable_v<F &, const T *, const T &>) {
            listener->call = std::forward<Fn>(fn);
        } else {
            static_assert(std::is_invocable_v<F &, const T &>,
                          "a listener takes (const T &) or (const T *previous, const T &next)");
            listener->call = [f = F(std::forward<Fn>(fn))](const T *, const T &next) mutable {
                f(next);
            };
        }
        return listener;
    }

    void attach(const std::shared_ptr<detail::Listener<T>> &listener, SubscribeOptions options) {
        TW_ASSERT_UI_THREAD();
        refresh();
        detail::Channel<T> &channel = options.delivery == Delivery::queued ? m_queued : m_batchEnd;
        if (channel.listeners.empty()) {
            channel.delivered = peek();
            channel.deliveredVersion = version();
        } else if (channel.deliveredVersion != version()) {
            // The others are still to be told of a change made before it came.
            listener->joined = typename detail::Listener<T>::Joined{version(), peek()};
        }
        channel.listeners.push_back(listener);
        if (options.fireImmediately) {
            const T now = peek();
            call(*listener, nullptr, now);
        }
    }

    void deliver(detail::Channel<T> &channel) {
        if (channel.listeners.empty() || channel.deliveredVersion == version())
            return;
        const T &now = peek();
        // One version step is a real change by construction; after more,
        // the value may have come back to what the listeners were told.
        const bool oneStep = version() == channel.deliveredVersion + 1;
        channel.deliveredVersion = version();
        const bool backToTold =
            !oneStep && channel.delivered && valueEquals(*channel.delivered, now);
        const std::optional<T> previous = std::exchange(channel.delivered, now);
        const T next = now;
        const auto keepAlive = shared_from_this(); // a listener may drop the last holder
        const auto listeners = channel.listeners;  // listeners may come and go meanwhile
        for (const auto &listener : listeners) {
            if (!listener->alive())
                continue;
            if (listener->joined) {
                const auto joined = *std::exchange(listener->joined, std::nullopt);
                if (joined.version != version() && !valueEquals(joined.value, next))
                    call(*listener, &joined.value, next);
            } else if (!backToTold) {
                call(*listener, previous ? &*previous : nullptr, next);
            }
        }
    }

    void call(detail::Listener<T> &listener, const T *previous, const T &next) {
        context()->countDelivery();
        try {
            listener.call(previous, next);
        } catch (const std::exception &e) {
            detail::reportFailure("listener", e.what());
        } catch (...) {
            detail::reportFailure("listener", "an unknown exception");
        }
    }

    detail::Channel<T> m_batchEnd;
    detail::Channel<T> m_queued;
};

} // namespace tw::reactive
