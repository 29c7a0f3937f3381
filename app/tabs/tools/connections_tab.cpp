/*
 * Shows the open connections as a live list and lets the user close one or all. The controller's
 * changed signal brings a new list into setConnections(), which stores it in the page state,
 * prunes remembered row heights and calls refresh(). Search text and keywords enter the same
 * state, so refresh() is the single path by which filtered rows reach the model. Polling begins
 * with the first show. Row heights are cached per text width and connection id, because measuring
 * wrapped content for every row at each layout would be costly.
 */
#include "tabs/tools/connections_tab.h"

#include "common/date_time.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "tabs/tools/connection_rows.h"
#include "tabs/tools/connections_controller.h"
#include "tabs/tools/live_row_delegate.h"
#include "tabs/tools/row_extents.h"
#include "ui_support/measure.h"
#include "widgets/icons.h"
#include "widgets/setting_text_card.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tw {

ConnectionsTab::ConnectionsTab(const Parts &parts, QWidget *parent)
    : LiveListPage(appLocalizations().nullConnectionsDesc(), parent)
    , m_controller(new ConnectionsController(parts.connections, this))
    , m_rows(new ConnectionRows([] { return DateTime::now(); }, this))
    , m_closeAll(new IconButton(QStringLiteral("delete_sweep"), QString(), this))
    , m_measure(std::make_unique<Measure>(theme().textTheme())) {
    // The delegate asks back through this lambda for a row's height, so the cache stays in the
    // page and the delegate needs no knowledge of it.
    m_delegate = new LiveRowDelegate(
        LiveRowDelegate::Look::connection, true,
        [this](const QModelIndex &index, int width) { return rowExtent(index, width); }, this);
    view()->setModel(m_rows);
    setDelegate(m_delegate);
    connect(m_delegate, &LiveRowDelegate::closeActivated, this,
            [this](const QModelIndex &index) { deleteRow(index); });
    m_closeAll->hide();
    connect(m_closeAll, &QAbstractButton::clicked, this, &ConnectionsTab::closeAll);
    connect(m_controller, &ConnectionsController::changed, this,
            [this] { setConnections(m_controller->connections()); });
    retranslate();
    // The state holds no connections yet, so this first pass normally puts the empty notice up
    // until a poll answers.
    refresh();
}

ConnectionsTab::~ConnectionsTab() = default;

QList<QWidget *> ConnectionsTab::actions() const {
    return {m_closeAll};
}

void ConnectionsTab::retranslate() {
    const AppLocalizations &l10n = appLocalizations();
    m_closeAll->setAccessibleName(l10n.disconnect());
    m_closeAll->setToolTip(l10n.disconnect());
    emptyStatus()->label()->setText(l10n.nullConnectionsDesc());
    view()->setAccessibleName(l10n.text(QStringLiteral("connections")));
}

void ConnectionsTab::changeEvent(QEvent *event) {
    LiveListPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void ConnectionsTab::showEvent(QShowEvent *event) {
    LiveListPage::showEvent(event);
    // Showing the page again must not start another poll: the flag stays set for the page's
    // lifetime.
    if (m_started)
        return;
    m_started = true;
    poll();
}

void ConnectionsTab::setQuery(const QString &query) {
    m_state.query = query;
    refresh();
}

void ConnectionsTab::setKeywords(const QStringList &keywords) {
    m_state.keywords = keywords;
    refresh();
}

QTimer *ConnectionsTab::pollTimer() const {
    return m_controller->pollTimer();
}

bool ConnectionsTab::isPolling() const {
    return m_controller->isPolling();
}

void ConnectionsTab::poll() {
    spawnLogged(m_controller->poll(), QStringLiteral("connections: a poll"));
}

void ConnectionsTab::deleteRow(const QModelIndex &index) {
    // The index may be stale by the time a key or click is handled, so the row is checked against
    // the present count before at() reads it.
    if (index.isValid() && index.row() < m_rows->rowCount())
        closeConnection(m_rows->at(index.row()).id);
}

void ConnectionsTab::closeConnection(const QString &id) {
    spawnLogged(m_controller->closeConnection(id), QStringLiteral("connections: closing one"));
}

void ConnectionsTab::closeAll() {
    spawnLogged(m_controller->closeAll(), QStringLiteral("connections: closing all"));
}

void ConnectionsTab::setConnections(const QList<Connection> &connections) {
    m_state.connections = connections;
    // The heights of connections gone are forgotten once they outnumber
    // those open: not at every poll of thousands that stay.
    QSet<QString> ids;
    // With 100 connections open, a map of 90 heights is left alone, while one of 120 loses the ids
    // that are gone. The id set is built at the first map that needs it and reused for the other.
    for (QHash<QString, double> &heights : m_heights) {
        if (heights.size() <= connections.size())
            continue;
        if (ids.isEmpty()) {
            ids.reserve(connections.size());
            for (const Connection &connection : connections)
                ids.insert(connection.id);
        }
        for (auto it = heights.begin(); it != heights.end();)
            it = ids.contains(it.key()) ? std::next(it) : heights.erase(it);
    }
    refresh();
    emit listUpdated();
}

void ConnectionsTab::refresh() {
    const QList<Connection> shown = m_state.list();
    m_rows->apply(shown);
    setEmpty(shown.isEmpty());
    // A row's age moves on with the clock while its record stays the same:
    // the rows in sight are drawn again, none is laid out again.
    view()->viewport()->update();
}

int ConnectionsTab::rowExtent(const QModelIndex &index, int width) {
    if (!index.isValid() || index.row() >= m_rows->rowCount())
        return 0;
    const int measuring = m_delegate->textWidth(width);
    // Room is made before a third width is added, keeping the one used last. With 380 and 400 held
    // and 380 used last, a request for 500 drops 400 and leaves 380 and 500. Without the limit,
    // dragging the window edge would leave a map for every width passed.
    if (!m_heights.contains(measuring) && m_heights.size() >= 2) {
        for (auto it = m_heights.begin(); it != m_heights.end();)
            it = it.key() == m_heightsWidth ? std::next(it) : m_heights.erase(it);
    }
    m_heightsWidth = measuring;
    // Taken after the eviction above, since erasing from or inserting into the outer hash could
    // invalidate the reference.
    QHash<QString, double> &heights = m_heights[measuring];
    const Connection &connection = m_rows->at(index.row());
    auto known = heights.constFind(connection.id);
    double content = 0;
    if (known != heights.cend()) {
        content = *known;
    } else {
        content = rowExtent::connectionContentHeight(*m_measure, connection, measuring);
        heights.insert(connection.id, content);
    }
    // Just the content height is cached; the rest of the row is added at each call. Rounding up
    // keeps a fraction from being cut off: 57.2 becomes 58.
    return int(std::ceil(rowExtent::connectionExtent(*m_measure, content)));
}

} // namespace tw
