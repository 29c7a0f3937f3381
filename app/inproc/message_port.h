#pragma once

// Message ports of the in-process engine path. A receive port is an id in a
// PortRegistry; anyone holding its SendPort (the engine library included,
// from any of its threads) posts to it, and the port hands each message to
// its listeners on the event loop of the thread it lives on, in the order the
// messages reached the registry.
//
// A one-shot port takes its first message and closes itself: later messages,
// like every message to a closed or unknown port, are dropped, and the
// registry logs the first drop of each port.

#include <QEvent>
#include <QObject>
#include <QString>

#include <cstdint>
#include <variant>

namespace tw {

using PortId = std::int64_t;

class PortRegistry;

// The address of a receive port. A default-made one names no port.
class SendPort {
public:
    SendPort() = default;
    SendPort(PortRegistry *registry, PortId id)
        : m_registry(registry)
        , m_id(id) {}

    PortId id() const { return m_id; }
    bool isValid() const { return m_registry != nullptr && m_id > 0; }

    // False when the port is closed or unknown; the message is then dropped.
    bool send(const QString &text) const;
    bool send(const SendPort &port) const;

    friend bool operator==(const SendPort &, const SendPort &) = default;

private:
    PortRegistry *m_registry = nullptr;
    PortId m_id = 0;
};

// What travels through a port: a text, or the address of another port.
using PortMessage = std::variant<QString, SendPort>;

// The text of a message, or none when it carries a port.
inline const QString *portText(const PortMessage &message) {
    return std::get_if<QString>(&message);
}

class ReceivePort : public QObject {
    Q_OBJECT
public:
    enum class Mode { stream, oneShot };

    // Opens the port in `registry`; it stays open until close() or its end.
    explicit ReceivePort(PortRegistry &registry, Mode mode = Mode::stream,
                         QObject *parent = nullptr);
    ~ReceivePort() override;

    PortId id() const { return m_id; }
    SendPort sendPort() const;
    bool isClosed() const { return m_closed; }

    // Messages that arrive later, or wait for delivery, are dropped.
    void close();

signals:
    void received(const tw::PortMessage &message);

protected:
    bool event(QEvent *event) override;

private:
    friend class PortRegistry;

    // Posted to the port when its first waiting message arrives; at most one
    // is pending, and it delivers everything that waits by then.
    static QEvent::Type wakeUpEventType();
    void deliverWaiting();

    PortRegistry &m_registry;
    PortId m_id = 0;
    bool m_oneShot = false;
    bool m_closed = false;
};

} // namespace tw
