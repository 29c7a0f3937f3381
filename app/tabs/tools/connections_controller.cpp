#include "tabs/tools/connections_controller.h"

#include "clash/connections_reader.h"
#include "common/error_text.h"
#include "controller/engine_tools.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"

#include <QPointer>
#include <QTimer>

#include <optional>

namespace tw {

ConnectionsController::ConnectionsController(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_reader(std::make_shared<ConnectionsReader>())
    , m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    m_timer->setInterval(kPollMs);
    connect(m_timer, &QTimer::timeout, this,
            [this] { spawnLogged(poll(), QStringLiteral("connections: a poll")); });
}

QCoro::Task<void> ConnectionsController::poll() {
    if (m_polling)
        co_return;
    m_timer->stop();
    QPointer<ConnectionsController> self(this);
    m_polling = true;
    auto fetching = fetch(QStringLiteral("a poll"));
    const std::optional<QList<Connection>> answer = co_await fetching;
    if (!self)
        co_return; // the page closed meanwhile
    m_polling = false;
    if (answer)
        takeIn(*answer);
    if (self)
        m_timer->start();
}

QCoro::Task<void> ConnectionsController::closeConnection(QString id) {
    m_parts.engine->closeConnection(id);
    auto fetching = fetchAfterClose();
    co_await fetching;
}

QCoro::Task<void> ConnectionsController::closeAll() {
    m_parts.engine->closeConnections();
    auto fetching = fetchAfterClose();
    co_await fetching;
}

QCoro::Task<void> ConnectionsController::fetchAfterClose() {
    QPointer<ConnectionsController> self(this);
    auto fetching = fetch(QStringLiteral("the fetch after a close"));
    const std::optional<QList<Connection>> answer = co_await fetching;
    if (self && answer)
        takeIn(*answer);
}

QCoro::Task<std::optional<QList<Connection>>> ConnectionsController::fetch(QString what) {
    try {
        auto fetching = m_parts.engine->getConnections(m_reader);
        co_return co_await fetching;
    } catch (...) {
        commonPrint().log(QStringLiteral("connections: ") + what + QStringLiteral(" failed: ") +
                          describeError(std::current_exception()));
    }
    co_return std::nullopt;
}

void ConnectionsController::takeIn(const QList<Connection> &connections) {
    m_connections = connections;
    emit changed();
}

} // namespace tw
