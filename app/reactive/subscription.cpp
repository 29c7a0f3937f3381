/*
 * Ties one listener to its node through a weak link, so a handle neither keeps the state alive nor
 * breaks when the state goes first.
 */
#include "reactive/subscription.h"

#include "reactive/node.h"

namespace tw::reactive {

Subscription::Subscription(std::weak_ptr<Node> node, std::shared_ptr<ListenerBase> listener)
    : m_node(std::move(node))
    , m_listener(std::move(listener)) {}

Subscription::Subscription(Subscription &&other) noexcept
    : m_node(std::move(other.m_node))
    , m_listener(std::move(other.m_listener)) {}

Subscription &Subscription::operator=(Subscription &&other) noexcept {
    if (this != &other) {
        reset();
        m_node = std::move(other.m_node);
        m_listener = std::move(other.m_listener);
    }
    return *this;
}

Subscription::~Subscription() {
    reset();
}

void Subscription::reset() {
    if (!m_listener)
        return;
    // Cleared before the removal: a delivery under way walks a copy of the list and skips this
    // listener only by this flag.
    m_listener->active = false;
    if (const auto node = m_node.lock())
        node->removeListener(m_listener.get());
    m_listener.reset();
    m_node.reset();
}

bool Subscription::isActive() const {
    return m_listener && m_listener->alive() && !m_node.expired();
}

} // namespace tw::reactive
