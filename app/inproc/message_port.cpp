/*
 * Ties a Qt object to an entry of a PortRegistry. The constructor opens an id, senders queue
 * messages under it, and a wake-up event makes the port take the whole queue and emit it one
 * message at a time. Closing removes the entry, so the destructor does it before the object goes.
 */
#include "inproc/message_port.h"

#include "inproc/port_registry.h"

#include <QPointer>

namespace tw {

QEvent::Type ReceivePort::wakeUpEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool SendPort::send(const QString &text) const {
    return m_registry != nullptr && m_registry->post(m_id, text);
}

bool SendPort::send(const SendPort &port) const {
    return m_registry != nullptr && m_registry->post(m_id, port);
}

ReceivePort::ReceivePort(PortRegistry &registry, Mode mode, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
    , m_oneShot(mode == Mode::oneShot) {
    m_id = m_registry.open(this);
}

ReceivePort::~ReceivePort() {
    close();
}

SendPort ReceivePort::sendPort() const {
    return SendPort(&m_registry, m_id);
}

void ReceivePort::close() {
    if (m_closed)
        return;
    m_closed = true;
    m_registry.close(m_id);
}

bool ReceivePort::event(QEvent *event) {
    if (event->type() != wakeUpEventType())
        return QObject::event(event);
    deliverWaiting();
    return true;
}

void ReceivePort::deliverWaiting() {
    // Kept in locals because a listener may delete the port, and the drop must still be noted.
    PortRegistry &registry = m_registry;
    const PortId id = m_id;
    std::deque<PortMessage> messages = registry.takeWaiting(id);
    const QPointer<ReceivePort> self(this);
    while (!messages.empty()) {
        // A listener may close or even delete the port; what is left is dropped.
        if (!self || m_closed) {
            registry.noteDropped(id);
            return;
        }
        PortMessage message = std::move(messages.front());
        messages.pop_front();
        // Closing comes before the emit: with two messages taken, the first is emitted and the
        // second is dropped.
        if (m_oneShot)
            close();
        emit received(message);
    }
}

} // namespace tw
