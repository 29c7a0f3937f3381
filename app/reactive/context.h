#pragma once

// The scope a group of states shares. It collects what changed during a
// batch and tells the listeners once, with the final values, when the
// outermost batch ends; it also carries queued deliveries to the next turn of
// the event loop.
//
//     auto context = reactive::Context::create();
//     {
//         reactive::Batch batch(*context);
//         a->set(1);
//         b->set(2); // a, b and everything derived from them already read new
//     }              // values here; their listeners are told now, once
//
// Every set() is a batch of its own, so a single change is told at once.
// A context lives as long as the longest-lived state made with it, and at
// least until a delivery under way has ended: a listener may drop the last
// state (and with it the context) while the others are still being told.

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QObject;

namespace tw::reactive {

class Node;

class Context : public std::enable_shared_from_this<Context> {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<Context> create();
    explicit Context(Key);
    ~Context();
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;

    bool inBatch() const { return m_depth > 0; }

    // Listener calls made so far, batch-end and queued (tests and benchmarks).
    std::uint64_t deliveryCount() const { return m_deliveries; }

    // --- used by the states themselves ---------------------------------
    void beginBatch();
    void endBatch();
    // Settles the node (recomputes it if needed and tells its batch-end
    // listeners) when the outermost batch ends.
    void scheduleSettle(Node &node);
    // Tells the node's queued listeners on the next turn of the event loop.
    void scheduleTurn(Node &node);
    // Receives the queued turns and the owner hooks; goes with the context,
    // and with it every turn still pending.
    QObject &anchor() { return *m_anchor; }
    std::uint64_t nextNodeId() { return ++m_lastNodeId; }
    void countDelivery() { ++m_deliveries; }

private:
    void flush();
    void deliverTurn();

    int m_depth = 0;
    bool m_flushing = false;
    bool m_turnPosted = false;
    std::uint64_t m_lastNodeId = 0;
    std::uint64_t m_deliveries = 0;
    std::vector<std::weak_ptr<Node>> m_settle;
    std::vector<std::weak_ptr<Node>> m_turn;
    std::unique_ptr<QObject> m_anchor;
};

// One batch: changes inside it are told when the outermost one ends.
class Batch {
public:
    explicit Batch(Context &context);
    ~Batch();
    Batch(Batch &&other) noexcept
        : m_context(std::exchange(other.m_context, nullptr)) {}
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;
    Batch &operator=(Batch &&) = delete;

private:
    Context *m_context;
};

} // namespace tw::reactive
