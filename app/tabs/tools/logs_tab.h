#pragma once

// The in-app log, newest on top, redrawn at most once per 300 ms however
// fast lines arrive, filtered by the frame's search and level keywords. Its
// actions: pause (the list keeps what it shows while lines still join the
// log; resuming shows the newest) and export (the whole log to a file the
// customer chooses). New lines are filtered and measured as they come, a
// slice at a time (live_rows_feed.h); row heights are measured once per
// payload and width; the list reopens where the page before it sharing `position` was left
// (none: at the newest).

#include "models/page_states.h"
#include "pages/screen_context.h"
#include "tabs/tools/live_list_page.h"
#include "tabs/tools/live_rows_feed.h"
#include "tabs/tools/logs_export_controller.h"
#include "tabs/tools/oldest_end_anchor.h"
#include "tabs/tools/row_extents.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace tw {

class AppStore;
class IconButton;
class LiveRowDelegate;
class LogRows;
class Measure;

class LogsTab : public LiveListPage {
    Q_OBJECT
public:
    static constexpr int kThrottleMs = 300;
    static inline const QString kThrottleKey = QStringLiteral("logs");
    // Rows whose text is laid out per turn of the event loop while lines flood in.
    static constexpr int kRowsPerSlice = 8;

    // The log is the store's; the export has its controller's parts.
    struct Parts {
        AppStore *store = nullptr;
        LogsExportController::Parts logExport;

        Parts() = default;
        Parts(const ScreenContext &context)
            : store(context.store)
            , logExport(context) {}
    };

    explicit LogsTab(const Parts &parts, RememberedPosition position = {},
                     QWidget *parent = nullptr);
    ~LogsTab() override;

    QList<QWidget *> actions() const override;
    void setQuery(const QString &query) override;
    void setKeywords(const QStringList &keywords) override;

    const LogsState &state() const { return m_state; }
    LogRows *rows() const { return m_rows; }
    const RowHeightCache &heights() const { return m_heights; }
    // New lines still waiting to be shown (their heights being measured).
    qsizetype pendingCount() const { return m_feed->pendingCount(); }
    const Measure &measure() const { return *m_measure; }
    IconButton *exportButton() const { return m_export; }
    IconButton *pauseButton() const { return m_pause; }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);

    // The export as the action runs it; done when its dialogs are up. While
    // one runs, the action is disabled and another call does nothing; without
    // a controller it does nothing.
    [[nodiscard]] QCoro::Task<void> exportAll();
    bool isExporting() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void takeLatest();
    void refresh();
    void rowsChanged();
    int rowExtent(const QModelIndex &index);
    bool measureRow(const Log &log);
    void retranslate();

    LogsState m_state;
    FixedList<Log> m_latest;
    FixedList<Log> m_taken;
    LogRows *m_rows;
    LiveRowDelegate *m_delegate;
    IconButton *m_pause;
    IconButton *m_export;
    std::unique_ptr<Measure> m_measure;
    RowHeightCache m_heights;
    std::unique_ptr<LiveRowsFeed<Log, Log>> m_feed;
    OldestEndAnchor *m_anchor;
    bool m_paused = false;
    LogsExportController *m_exporter = nullptr;
};

} // namespace tw
