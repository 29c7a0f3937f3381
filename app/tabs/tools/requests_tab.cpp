/*
 * Carries snapshots of the store's requests to the list. The throttled subscription updates
 * m_latest at each change, takeLatest() moves it to m_taken and the page state, and the feed
 * filters and measures the added rows in slices. Search and keyword changes go through refresh(),
 * which filters the taken list, not the latest one. measureRow() and rowExtent() share one height
 * cache keyed by connection id, so a height measured in a slice is a mere lookup when the view
 * asks for it.
 */
#include "tabs/tools/requests_tab.h"

#include "common/date_time.h"
#include "l10n/app_localizations.h"
#include "providers/app_store.h"
#include "tabs/tools/connection_rows.h"
#include "tabs/tools/live_row_delegate.h"
#include "tabs/tools/oldest_end_anchor.h"
#include "tabs/tools/throttled_feed.h"
#include "ui_support/measure.h"
#include "widgets/setting_text_card.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScrollBar>

#include <chrono>
#include <cmath>

namespace tw {

RequestsTab::RequestsTab(const Parts &parts, RememberedPosition position, QWidget *parent)
    : LiveListPage(appLocalizations().nullRequestsDesc(), parent)
    , m_rows(new ConnectionRows([] { return DateTime::now(); }, this))
    , m_measure(std::make_unique<Measure>(theme().textTheme())) {
    m_delegate = new LiveRowDelegate(
        LiveRowDelegate::Look::connection, false,
        [this](const QModelIndex &index, int) { return rowExtent(index); }, this);
    view()->setModel(m_rows);
    setDelegate(m_delegate);
    view()->setAccessibleName(appLocalizations().text(QStringLiteral("requests")));
    // Made before the feed's first rebuild, so the range change caused by the first rows already
    // restores the remembered position.
    m_anchor = new OldestEndAnchor(view()->verticalScrollBar(), std::move(position), this);

    m_feed = std::make_unique<LiveRowsFeed<Connection, QString>>(
        m_rows, kRowsPerSlice, [this](const Connection &c) { return m_state.shows(c); },
        [this](const Connection &c) { return measureRow(c); }, [this] { rowsChanged(); });
    AppStore &store = *parts.store;
    m_latest = store.requests().get();
    m_taken = m_latest;
    m_state.connections = m_latest.list();
    followThrottled(this, store.requests(), m_latest, kThrottleKey,
                    std::chrono::milliseconds(kThrottleMs), [this] { takeLatest(); });
    m_feed->rebuild(m_state.connections, m_taken.added());
}

RequestsTab::~RequestsTab() = default;

void RequestsTab::changeEvent(QEvent *event) {
    LiveListPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        emptyStatus()->label()->setText(appLocalizations().nullRequestsDesc());
        view()->setAccessibleName(appLocalizations().text(QStringLiteral("requests")));
    }
}

void RequestsTab::takeLatest() {
    // Taking the same snapshot again would hand its added() to the feed a second time.
    if (m_latest == m_taken)
        return;
    m_taken = m_latest;
    m_state.connections = m_taken.list();
    m_feed->take(m_state.connections, m_taken.added());
}

void RequestsTab::setQuery(const QString &query) {
    // The state changes before refresh(), because the feed's filter reads it through
    // m_state.shows().
    m_state.query = query;
    refresh();
}

void RequestsTab::setKeywords(const QStringList &keywords) {
    m_state.keywords = keywords;
    refresh();
}

void RequestsTab::refresh() {
    m_feed->refilter(m_state.connections);
}

void RequestsTab::rowsChanged() {
    setEmpty(m_rows->rowCount() == 0);
    // Mostly returns at once: with 50 rows the cache is pruned only above 2 * 50 + 100 = 200
    // heights.
    m_heights.keepOnly(m_rows->rows(), [](const Connection &c) { return c.id; });
}

bool RequestsTab::measureRow(const Connection &connection) {
    const double width = m_delegate->textWidth(rowWidth());
    // The width is set before the lookup, since a new width empties the cache. The result is true
    // only when a text had to be laid out.
    m_heights.setWidth(width);
    if (m_heights.contains(connection.id))
        return false;
    m_heights.get(connection.id, [&] {
        return rowExtent::connectionContentHeight(*m_measure, connection, width);
    });
    return true;
}

int RequestsTab::rowExtent(const QModelIndex &index) {
    if (!index.isValid() || index.row() >= m_rows->rowCount())
        return 0;
    // The list's own width, whatever width the view asks at: a view asking
    // without one must not make every height be measured again.
    const double measuring = m_delegate->textWidth(rowWidth());
    m_heights.setWidth(measuring);
    const Connection &connection = m_rows->at(index.row());
    const double content = m_heights.get(connection.id, [&] {
        return rowExtent::connectionContentHeight(*m_measure, connection, measuring);
    });
    // The cache holds the content height alone; the fixed parts are added here. Rounding up keeps
    // fractions from being cut: 120.2 becomes 121.
    return int(std::ceil(rowExtent::connectionExtent(*m_measure, content)));
}

} // namespace tw
