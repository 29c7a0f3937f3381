#pragma once

// Tells when the kernel reports a change of the network links, addresses or
// routes (Linux: a route netlink socket subscribed to those groups). Only a
// nudge: the message's content is not read, the caller looks at the
// interfaces itself. Messages that do not come from the kernel are ignored.
// Elsewhere open() answers false and the caller keeps its other source.

#include <QObject>

class QSocketNotifier;

namespace tw {

class RouteWatch : public QObject {
    Q_OBJECT
public:
    explicit RouteWatch(QObject *parent = nullptr);
    ~RouteWatch() override;

    // Opens the socket; false (logged) where there is none to open.
    bool open();
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // The socket's netlink port, for tests that write to it.
    quint32 port() const { return m_port; }

signals:
    // One or more kernel messages arrived since the last time.
    void changed();

private:
    void drain();

    int m_fd = -1;
    quint32 m_port = 0;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace tw
