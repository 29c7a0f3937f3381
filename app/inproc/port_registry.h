#pragma once

// The registry of the open receive ports of this process, and of the names
// under which a port can be found by another part of the app. Thread-safe:
// posting and looking up work from any thread; opening and closing happen on
// the port's own thread.
//
// Port ids are never reused, so a message to a closed port can never reach a
// port opened later.

#include "inproc/message_port.h"
#include "inproc/native_api.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <deque>
#include <optional>

namespace tw {

class PortRegistry {
public:
    PortRegistry();
    ~PortRegistry();
    PortRegistry(const PortRegistry &) = delete;
    PortRegistry &operator=(const PortRegistry &) = delete;

    // Queues the message for the port and wakes its thread. False when the
    // port is closed or unknown: the message is dropped (logged once a port).
    bool post(PortId port, PortMessage message);
    // A text from the engine library: zero-terminated UTF-8, copied at once;
    // invalid bytes are replaced and logged.
    bool postLibraryText(PortId port, const char *text);

    // False when the name is taken (the first registration stays).
    bool registerPortWithName(const SendPort &port, const QString &name);
    std::optional<SendPort> lookupPortByName(const QString &name) const;
    // False when nothing was registered under the name.
    bool removePortNameMapping(const QString &name);

    // The table handed to the engine library; it posts through this registry.
    const TwNativeApi *nativeApi() const { return &m_nativeApi; }

    bool isOpen(PortId port) const;

private:
    friend class ReceivePort;

    struct Entry {
        ReceivePort *port = nullptr;
        std::deque<PortMessage> waiting;
        bool wakeUpPosted = false;
    };

    PortId open(ReceivePort *port);
    void close(PortId port);
    std::deque<PortMessage> takeWaiting(PortId port);
    // The note to log for the first dropped message of a port, none for the
    // later ones; callers hold m_mutex and log after releasing it.
    std::optional<QString> dropNoticeLocked(PortId port);
    void noteDropped(PortId port);

    mutable QMutex m_mutex;
    QHash<PortId, Entry> m_open;
    QHash<QString, SendPort> m_names;
    QSet<PortId> m_dropsReported;
    PortId m_lastId = 0;
    TwNativeApi m_nativeApi{};
};

// The registry of this process, made on first use and kept to the end: the
// engine library may post from its own threads while the process exits.
PortRegistry &portRegistry();

} // namespace tw
