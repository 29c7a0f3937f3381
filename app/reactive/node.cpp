/*
 * Spreads changes through the graph of nodes without computing anything. A new value raises the
 * version and marks dependents stale, recursively; nodes with listeners are also scheduled with
 * the context, and the others wait until they are read.
 */
#include "reactive/node.h"

#include "log/common_print.h"
#include "reactive/context.h"

#include <QObject>

namespace tw::reactive {

ListenerBase::~ListenerBase() {
    QObject::disconnect(ownerHook);
}

Node::Node(std::shared_ptr<Context> context)
    : m_context(std::move(context))
    , m_id(m_context->nextNodeId()) {}

Node::~Node() {
    // By now the weak references to this node have expired, which the hook set by Family checks
    // before erasing its entry.
    if (m_releaseHook)
        m_releaseHook();
}

void Node::valueChanged() {
    ++m_version;
    if (hasListeners())
        m_context->scheduleSettle(*this);
    markDependentsStale();
}

void Node::markStale() {
    // A stale node's dependents are stale already: they can only have been
    // brought up to date through this node.
    if (m_stale)
        return;
    m_stale = true;
    if (hasListeners())
        m_context->scheduleSettle(*this);
    markDependentsStale();
}

void Node::markDependentsStale() {
    for (const auto &[dependent, count] : m_dependents)
        dependent->markStale();
}

void Node::addDependent(Node *dependent) {
    // Counted, because a recomputation adds its new sources before releasing the old: a source
    // read both times goes 1, 2, 1 and stays registered throughout.
    ++m_dependents[dependent];
}

void Node::removeDependent(Node *dependent) {
    const auto it = m_dependents.find(dependent);
    if (it == m_dependents.end())
        return;
    if (--it->second == 0)
        m_dependents.erase(it);
}

void Node::bindToOwner(const std::shared_ptr<ListenerBase> &listener, QObject *owner) {
    listener->owned = true;
    listener->owner = owner;
    // Weak on both sides, so the connection keeps neither node nor listener alive.
    std::weak_ptr<Node> node = weak_from_this();
    std::weak_ptr<ListenerBase> weakListener = listener;
    listener->ownerHook =
        QObject::connect(owner, &QObject::destroyed, &m_context->anchor(), [node, weakListener] {
            const auto gone = weakListener.lock();
            if (!gone)
                return;
            gone->active = false;
            if (const auto alive = node.lock())
                alive->removeListener(gone.get());
        });
}

namespace detail {

void reportFailure(const char *where, const char *what) {
    commonPrint().log(QStringLiteral("State %1 failed: %2")
                          .arg(QString::fromUtf8(where), QString::fromUtf8(what)));
}

} // namespace detail

} // namespace tw::reactive
