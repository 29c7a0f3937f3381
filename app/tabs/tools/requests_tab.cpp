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

RequestsTab::RequestsTab(const ScreenContext &context, RememberedPosition position, QWidget *parent)
    : LiveListPage(appLocalizations().nullRequestsDesc(), parent)
    , m_context(context)
    , m_rows(new ConnectionRows([] { return DateTime::now(); }, this))
    , m_measure(std::make_unique<Measure>(theme().textTheme())) {
    m_delegate = new LiveRowDelegate(
        LiveRowDelegate::Look::connection, false,
        [this](const QModelIndex &index, int width) { return rowExtent(index, width); }, this);
    view()->setModel(m_rows);
    setDelegate(m_delegate);
    view()->setAccessibleName(appLocalizations().text(QStringLiteral("requests")));
    m_anchor = new OldestEndAnchor(view()->verticalScrollBar(), std::move(position), this);

    AppStore &store = *m_context.store;
    m_state.connections = store.requests().get().list();
    m_latest = m_state.connections;
    followThrottled(this, store.requests(), m_latest, kThrottleKey,
                    std::chrono::milliseconds(kThrottleMs), [this] { takeLatest(); });
    refresh();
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
    if (m_latest == m_state.connections)
        return;
    m_state.connections = m_latest;
    refresh();
}

void RequestsTab::setQuery(const QString &query) {
    m_state.query = query;
    refresh();
}

void RequestsTab::setKeywords(const QStringList &keywords) {
    m_state.keywords = keywords;
    refresh();
}

void RequestsTab::refresh() {
    QList<Connection> shown = m_state.list();
    std::reverse(shown.begin(), shown.end());
    m_rows->apply(shown);
    setEmpty(shown.isEmpty());
}

int RequestsTab::rowExtent(const QModelIndex &index, int width) {
    if (!index.isValid() || index.row() >= m_rows->rowCount())
        return 0;
    const double measuring = m_delegate->textWidth(width);
    m_heights.setWidth(measuring);
    const Connection &connection = m_rows->at(index.row());
    const double content = m_heights.get(connection.id, [&] {
        return rowExtent::connectionContentHeight(*m_measure, connection, measuring);
    });
    return int(std::ceil(rowExtent::connectionExtent(*m_measure, content)));
}

} // namespace tw
