#pragma once

// The recent requests the engine reported (the store's bounded list), newest
// on top, redrawn at most once per 300 ms however fast they arrive, filtered
// by the frame's search and keywords. New requests are filtered and measured
// as they come, a slice at a time (live_rows_feed.h); row heights are
// measured once per request and width; the list reopens where the page before it sharing
// `position` was left (none: at the newest).

#include "models/page_states.h"
#include "pages/screen_context.h"
#include "tabs/tools/live_list_page.h"
#include "tabs/tools/live_rows_feed.h"
#include "tabs/tools/oldest_end_anchor.h"
#include "tabs/tools/row_extents.h"

#include <memory>

namespace tw {

class AppStore;
class ConnectionRows;
class LiveRowDelegate;
class Measure;

class RequestsTab : public LiveListPage {
    Q_OBJECT
public:
    static constexpr int kThrottleMs = 300;
    static inline const QString kThrottleKey = QStringLiteral("request");
    // Rows whose texts are laid out per turn of the event loop while requests flood in.
    static constexpr int kRowsPerSlice = 4;

    // The list is the store's.
    struct Parts {
        AppStore *store = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : store(context.store) {}
    };

    explicit RequestsTab(const Parts &parts, RememberedPosition position = {},
                         QWidget *parent = nullptr);
    ~RequestsTab() override;

    void setQuery(const QString &query) override;
    void setKeywords(const QStringList &keywords) override;

    const ConnectionsState &state() const { return m_state; }
    ConnectionRows *rows() const { return m_rows; }
    const RowHeightCache &heights() const { return m_heights; }
    // New requests still waiting to be shown (their heights being measured).
    qsizetype pendingCount() const { return m_feed->pendingCount(); }
    const Measure &measure() const { return *m_measure; }
    OldestEndAnchor *anchor() const { return m_anchor; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void takeLatest();
    void refresh();
    void rowsChanged();
    int rowExtent(const QModelIndex &index);
    bool measureRow(const Connection &connection);

    ConnectionsState m_state;
    FixedList<Connection> m_latest;
    FixedList<Connection> m_taken;
    ConnectionRows *m_rows;
    LiveRowDelegate *m_delegate;
    std::unique_ptr<Measure> m_measure;
    RowHeightCache m_heights;
    std::unique_ptr<LiveRowsFeed<Connection, QString>> m_feed;
    OldestEndAnchor *m_anchor;
};

} // namespace tw
