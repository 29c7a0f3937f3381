#pragma once

// The live connections: asked of the engine once a second (the next poll
// armed only after an answer, so polls never overlap; a failed poll keeps the
// last list and polls again), filtered by the frame's search and keywords.
// Each row's block button (or Delete on a focused row) closes that
// connection, the page's sweep action closes all; each then fetches the list.
// The polls and the closes are its controller's (ConnectionsController).

#include "models/page_states.h"
#include "pages/screen_context.h"
#include "tabs/tools/connections_controller.h"
#include "tabs/tools/live_list_page.h"

#include <QHash>

class QTimer;

namespace tw {

class ConnectionRows;
class IconButton;
class LiveRowDelegate;
class Measure;

class ConnectionsTab : public LiveListPage {
    Q_OBJECT
public:
    // The polls' and the closes' parts.
    struct Parts {
        ConnectionsController::Parts connections;

        Parts() = default;
        Parts(const ScreenContext &context)
            : connections(context) {}
    };

    explicit ConnectionsTab(const Parts &parts, QWidget *parent = nullptr);
    ~ConnectionsTab() override;

    QList<QWidget *> actions() const override;
    void setQuery(const QString &query) override;
    void setKeywords(const QStringList &keywords) override;

    const ConnectionsState &state() const { return m_state; }
    ConnectionRows *rows() const { return m_rows; }
    LiveRowDelegate *delegate() const { return m_delegate; }
    ConnectionsController *controller() const { return m_controller; }
    // The one-second timer between polls (tests drive it).
    QTimer *pollTimer() const;
    bool isPolling() const;
    // One poll now, unless one is under way.
    void poll();
    void closeConnection(const QString &id);
    void closeAll();

signals:
    // After each list the page takes in (a poll or a fetch).
    void listUpdated();

protected:
    void deleteRow(const QModelIndex &index) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setConnections(const QList<Connection> &connections);
    void refresh();
    int rowExtent(const QModelIndex &index, int width);
    void retranslate();

    ConnectionsController *m_controller;
    ConnectionsState m_state;
    ConnectionRows *m_rows;
    LiveRowDelegate *m_delegate;
    IconButton *m_closeAll;
    std::unique_ptr<Measure> m_measure;
    // Content heights per connection id, for the two text widths measured at
    // last: the list lays its rows out at one and asks for a row's size at
    // another.
    QHash<int, QHash<QString, double>> m_heights;
    int m_heightsWidth = -1; // the one measured at last
    bool m_started = false;
};

} // namespace tw
