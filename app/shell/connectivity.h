#pragma once

// Tells when the machine's network connectivity changes: an interface coming
// up or going down, an address added or removed. On Linux the kernel's route
// messages say when to look at the interfaces (the toolkit's network
// information there goes through GIO, which would stay loaded for the whole
// run); elsewhere the system's network information (QNetworkInformation)
// where the toolkit has a back end for it; else a look at the interfaces
// every few seconds. Making it starts nothing; start() does.

#include <QObject>
#include <QString>

#include <functional>

class QTimer;

namespace tw {
class RouteWatch;
}

namespace tw {

class Connectivity : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 5000;

    // What the interfaces look like now, as comparable text.
    using Snapshot = std::function<QString()>;

    enum class Source { routes, system, poll };

    explicit Connectivity(QObject *parent = nullptr);
    ~Connectivity() override;

    // Uses the kernel's route messages or the system's information when
    // `preferSystem` and one of them is there.
    void start(bool preferSystem = true);
    void stop();
    Source source() const { return m_source; }
    bool running() const { return m_running; }

    // For the poll: what it compares (tests), and one look now.
    void setSnapshot(Snapshot snapshot) { m_snapshot = std::move(snapshot); }
    void poll();

    // The up and running interfaces (loopback aside) with their addresses.
    static QString interfaceSnapshot();

signals:
    void changed();

private:
    Snapshot m_snapshot;
    QString m_last;
    QTimer *m_timer;
    RouteWatch *m_routes;
    Source m_source = Source::poll;
    bool m_running = false;
    QMetaObject::Connection m_systemConnection;
};

} // namespace tw
