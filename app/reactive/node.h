#pragma once

// The part every state shares, whatever its value type: its version (raised
// on each real change), the derived states that depend on it, whether it may
// be out of date, and how it is told to settle. Values, listeners and
// computing live in the typed classes (readable.h, state.h, computed.h).
//
// Nodes are always owned by std::shared_ptr (make them with create() or
// std::make_shared): derived states keep their sources alive that way, and
// families hand their members out that way.

#include <QMetaObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

class QObject;

namespace tw::reactive {

class Context;

// When a listener is told.
enum class Delivery {
    batchEnd, // when the outermost batch ends (the default)
    queued,   // once per turn of the event loop, with the value of that moment
};

struct SubscribeOptions {
    Delivery delivery = Delivery::batchEnd;
    // Also call the listener at once with the current value (no previous one).
    bool fireImmediately = false;
};

// What all listeners share: whether they may still be called.
struct ListenerBase {
    ListenerBase() = default;
    ListenerBase(const ListenerBase &) = delete;
    ListenerBase &operator=(const ListenerBase &) = delete;
    virtual ~ListenerBase();

    // Nothing is called after the handle is reset or the owner is gone.
    bool alive() const { return active && (!owned || !owner.isNull()); }

    bool active = true;
    bool owned = false;
    QPointer<QObject> owner;
    QMetaObject::Connection ownerHook;
    Delivery delivery = Delivery::batchEnd;
};

class Node : public std::enable_shared_from_this<Node> {
public:
    virtual ~Node();
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;

    // Raised each time the value really changes.
    std::uint64_t version() const { return m_version; }
    // Brings a derived value up to date with its sources (plain values always are).
    virtual void refresh() {}
    virtual bool hasListeners() const = 0;
    const std::shared_ptr<Context> &context() const { return m_context; }
    // Runs once when the node goes; families use it to forget a member.
    void setReleaseHook(std::function<void()> hook) { m_releaseHook = std::move(hook); }

protected:
    explicit Node(std::shared_ptr<Context> context);

    // A held value changed (inside a batch): a new version, every dependent
    // may be out of date, and the listeners are told when the batch ends.
    void valueChanged();
    // A derived value was computed anew and differs from the last one.
    void valueRecomputed() { ++m_version; }
    bool isStale() const { return m_stale; }
    void clearStale() { m_stale = false; }
    bool dependentsEmpty() const { return m_dependents.empty(); }

    virtual void settle() = 0;
    virtual void deliverQueued() = 0;
    virtual void removeListener(const ListenerBase *listener) = 0;

    // Stops an owner-bound listener when its owner goes.
    void bindToOwner(const std::shared_ptr<ListenerBase> &listener, QObject *owner);

private:
    friend class Context;
    friend class Dependencies;
    friend class Subscription;

    void addDependent(Node *dependent);
    void removeDependent(Node *dependent);
    void markStale();
    void markDependentsStale();

    std::shared_ptr<Context> m_context;
    std::uint64_t m_id;
    std::uint64_t m_version = 0;
    bool m_stale = false;
    bool m_settleScheduled = false;
    bool m_turnScheduled = false;
    // How often each dependent watches this node (a derived state may watch
    // one source whole and through a projection).
    std::unordered_map<Node *, unsigned> m_dependents;
    std::function<void()> m_releaseHook;
};

namespace detail {
// A listener or a computation failed; the failure is logged and the rest go on.
void reportFailure(const char *where, const char *what);
} // namespace detail

} // namespace tw::reactive
