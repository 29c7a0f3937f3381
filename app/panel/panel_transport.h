#pragma once

// The network access under the panel client and the remote-configuration
// fetcher. Each access manager that has sent a request keeps a thread and a
// heap arena of its own for as long as it lives, so the two clients share
// one pair: one manager for reads and one for changes, which never reuses a
// connection a read left open. The composition root owns the shared pair and
// destroys it after both clients; a client made without one owns its own.
//
// Nothing a client sets lives here: base address, token, time-outs and retry
// rule stay with each client, and every request carries its own headers. The
// managers keep Qt's defaults for redirects (never to a less safe scheme),
// the process-wide proxy rule and no cache; transfers have no overall limit,
// as the clients time each phase themselves.

#include <QObject>

class QNetworkAccessManager;

namespace tw {

class PanelTransport : public QObject {
    Q_OBJECT
public:
    explicit PanelTransport(QObject *parent = nullptr);
    ~PanelTransport() override;

    QNetworkAccessManager &reads() const { return *m_reads; }
    QNetworkAccessManager &changes() const { return *m_changes; }

private:
    QNetworkAccessManager *m_reads;
    QNetworkAccessManager *m_changes;
};

} // namespace tw
