#pragma once

// Tells when the machine's network connectivity changes: from the system's
// network information (QNetworkInformation) where Qt has a back end for it,
// else by looking at the network interfaces every few seconds (an interface
// coming up or going down, an address added or removed). Making it starts
// nothing; start() does.

#include <QObject>
#include <QString>

#include <functional>

class QTimer;

namespace tw {

class Connectivity : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 5000;

    // What the interfaces look like now, as comparable text.
    using Snapshot = std::function<QString()>;

    enum class Source { system, poll };

    explicit Connectivity(QObject *parent = nullptr);
    ~Connectivity() override;

    // Uses the system's information when `preferSystem` and it is there.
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
    Source m_source = Source::poll;
    bool m_running = false;
    QMetaObject::Connection m_systemConnection;
};

} // namespace tw
