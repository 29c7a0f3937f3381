#pragma once

// The handle of one listener: while it lives the listener may be called;
// reset() or its destruction stops every later call at once, also one
// already queued and one due later in a delivery under way.

#include <memory>

namespace tw::reactive {

class Node;
struct ListenerBase;

class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<Node> node, std::shared_ptr<ListenerBase> listener);
    Subscription(Subscription &&other) noexcept;
    Subscription &operator=(Subscription &&other) noexcept;
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription();

    void reset();
    bool isActive() const;

private:
    std::weak_ptr<Node> m_node;
    std::shared_ptr<ListenerBase> m_listener;
};

} // namespace tw::reactive
