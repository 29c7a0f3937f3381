/*
 * Emits changed() when the network interfaces change, using the first source that start() can get:
 * route messages, the system's reachability signal, or a timer. Route messages and the timer both
 * lead to poll(), which compares a text snapshot of the interfaces with the last one, while the
 * system's signal is passed on directly without a comparison.
 */
#include "shell/connectivity.h"

#include "log/common_print.h"
#include "shell/route_watch.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QStringList>
#include <QTimer>

namespace tw {

Connectivity::Connectivity(QObject *parent)
    : QObject(parent)
    , m_snapshot(&Connectivity::interfaceSnapshot)
    , m_timer(new QTimer(this))
    , m_routes(new RouteWatch(this)) {
    m_timer->setInterval(kPollMs);
    connect(m_timer, &QTimer::timeout, this, &Connectivity::poll);
    connect(m_routes, &RouteWatch::changed, this, &Connectivity::poll);
}

Connectivity::~Connectivity() = default;

void Connectivity::start(bool preferSystem) {
    if (m_running)
        return;
    m_running = true;
    if (preferSystem && m_routes->open()) {
        m_source = Source::routes;
        // The starting point for poll(); without it the first message would be compared with an
        // empty text and reported as a change.
        m_last = m_snapshot();
        return;
    }
    if (preferSystem &&
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        if (QNetworkInformation *information = QNetworkInformation::instance()) {
            m_source = Source::system;
            m_systemConnection = connect(information, &QNetworkInformation::reachabilityChanged,
                                         this, &Connectivity::changed);
            return;
        }
    }
    m_source = Source::poll;
    commonPrint().log(QStringLiteral("connectivity: no system network information; polling "
                                     "the network interfaces"));
    m_last = m_snapshot();
    m_timer->start();
}

void Connectivity::stop() {
    m_running = false;
    m_timer->stop();
    m_routes->close();
    disconnect(m_systemConnection);
}

void Connectivity::poll() {
    const QString now = m_snapshot();
    if (now == m_last)
        return;
    // Stored before the signal, so a slot that calls poll() again doesn't report the same change
    // twice.
    m_last = now;
    emit changed();
}

// Gives text such as "eth0=A,B;wlan0=C", with addresses in place of the letters. Both lists are
// sorted, so a different order from the system is no change, while an interface that goes down
// drops out and is one.
QString Connectivity::interfaceSnapshot() {
    QStringList parts;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        QStringList addresses;
        for (const QNetworkAddressEntry &entry : interface.addressEntries())
            addresses << entry.ip().toString();
        addresses.sort();
        parts << interface.name() + QLatin1Char('=') + addresses.join(QLatin1Char(','));
    }
    parts.sort();
    return parts.join(QLatin1Char(';'));
}

} // namespace tw
