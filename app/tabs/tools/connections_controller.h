#pragma once

// The live connections' logic, without widgets: asks the engine for the list
// once a second, the next poll armed only after an answer (so polls never
// overlap; a failed or late poll keeps the last list and polls again), and
// closes one connection or all, fetching the list after each close. The
// connections page owns it and draws connections() on every changed();
// answers after the page is gone are dropped.

#include "models/clash_runtime.h"
#include "pages/screen_context.h"

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QTimer;

namespace tw {

class ConnectionsReader;
class EngineTools;

class ConnectionsController : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 1000;

    // The engine's connections, asked and closed.
    struct Parts {
        EngineTools *engine = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : engine(context.engine) {}
    };

    explicit ConnectionsController(const Parts &parts, QObject *parent = nullptr);

    // The engine's last list.
    const QList<Connection> &connections() const { return m_connections; }
    bool isPolling() const { return m_polling; }
    // The one-second timer between polls (tests drive it).
    QTimer *pollTimer() const { return m_timer; }

    // One poll now, unless one is under way.
    [[nodiscard]] QCoro::Task<void> poll();
    // The close is sent without waiting for its reply; the list is fetched.
    [[nodiscard]] QCoro::Task<void> closeConnection(QString id);
    [[nodiscard]] QCoro::Task<void> closeAll();

signals:
    // After each list taken in (a poll or a fetch).
    void changed();

private:
    [[nodiscard]] QCoro::Task<void> fetchAfterClose();
    // The engine's list, or none when asking failed (logged as `what`).
    [[nodiscard]] QCoro::Task<std::optional<QList<Connection>>> fetch(QString what);
    void takeIn(const QList<Connection> &connections);

    Parts m_parts;
    // Kept from poll to poll: connections that did not change are not read again.
    std::shared_ptr<ConnectionsReader> m_reader;
    QList<Connection> m_connections;
    QTimer *m_timer;
    bool m_polling = false;
};

} // namespace tw
