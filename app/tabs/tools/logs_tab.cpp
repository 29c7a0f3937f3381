/*
 * Shows the app's log as a live list with pause and export buttons. Store changes arrive throttled
 * in m_latest; takeLatest() moves them to m_taken and hands them to the feed, which filters with
 * m_state, measures through measureRow() and reports back to rowsChanged(). Pausing blocks only
 * that hand-over, so m_latest can run ahead of the rows. Heights are cached by payload text for
 * one width, and both the feed's measuring and the delegate's size requests use that cache.
 */
#include "tabs/tools/logs_tab.h"

#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "providers/app_store.h"
#include "tabs/tools/live_row_delegate.h"
#include "tabs/tools/log_rows.h"
#include "tabs/tools/logs_export_controller.h"
#include "tabs/tools/oldest_end_anchor.h"
#include "tabs/tools/throttled_feed.h"
#include "ui_support/measure.h"
#include "widgets/button_busy.h"
#include "widgets/context.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/scaffold.h"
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

LogsTab::LogsTab(const Parts &parts, RememberedPosition position, QWidget *parent)
    : LiveListPage(appLocalizations().nullLogsDesc(), parent)
    , m_rows(new LogRows(this))
    , m_pause(new IconButton(QStringLiteral("pause"), QString(), this))
    , m_export(new IconButton(QStringLiteral("file_download"), QString(), this))
    , m_measure(std::make_unique<Measure>(theme().textTheme())) {
    m_delegate = new LiveRowDelegate(
        LiveRowDelegate::Look::log, false,
        [this](const QModelIndex &index, int) { return rowExtent(index); }, this);
    view()->setModel(m_rows);
    setDelegate(m_delegate);
    m_anchor = new OldestEndAnchor(view()->verticalScrollBar(), std::move(position), this);
    // The page owns both buttons but does not place them; actions() hands them out.
    m_pause->hide();
    m_export->hide();
    connect(m_pause, &QAbstractButton::clicked, this, [this] { setPaused(!m_paused); });
    // One export at a time (the controller's). The button stays busy, not
    // disabled, so it keeps the keyboard focus (a keyboard user who cancels
    // the save dialog is where they were).
    LogsExportController::Window window;
    window.canShow = [this] { return commonScaffoldState(this) != nullptr; };
    // The scaffold state is used without a null check here: exportAll() calls canShow first and
    // does not suspend in between.
    window.runShown = [this](QCoro::Task<bool> work) {
        return commonScaffoldState(this)->loadingRun(std::move(work),
                                                     appLocalizations().exportLogs());
    };
    window.tell = [this](const QString &text) {
        return showNotice(this, text, appLocalizations().tip());
    };
    m_exporter = new LogsExportController(parts.logExport, std::move(window), this);
    connect(m_exporter, &LogsExportController::changed, this,
            [this] { ButtonBusy::of(m_export)->setBusy(m_exporter->state().exporting); });
    connect(m_export, &QAbstractButton::clicked, this,
            [this] { spawnLogged(exportAll(), QStringLiteral("the logs export")); });

    m_feed = std::make_unique<LiveRowsFeed<Log, Log>>(
        m_rows, kRowsPerSlice, [this](const Log &log) { return m_state.shows(log); },
        [this](const Log &log) { return measureRow(log); }, [this] { rowsChanged(); });
    AppStore &store = *parts.store;
    m_latest = store.logs().get();
    // Starting equal makes takeLatest() do nothing until the store moves on; the rebuild at the
    // end shows the first rows.
    m_taken = m_latest;
    m_state.logs = m_latest.list();
    followThrottled(this, store.logs(), m_latest, kThrottleKey,
                    std::chrono::milliseconds(kThrottleMs), [this] { takeLatest(); });
    retranslate();
    // Comes last because it calls rowsChanged() at once. It also gives the feed its starting
    // count: if 500 were added by now and a later take says 503, only the last three items are
    // treated as new. Rows shown this way are not measured beforehand; rowExtent() does that when
    // the view asks.
    m_feed->rebuild(m_state.logs, m_taken.added());
}

LogsTab::~LogsTab() = default;

QList<QWidget *> LogsTab::actions() const {
    return {m_pause, m_export};
}

void LogsTab::retranslate() {
    const AppLocalizations &l10n = appLocalizations();
    const QString pauseText = m_paused ? l10n.start() : l10n.stop();
    m_pause->setAccessibleName(pauseText);
    m_pause->setToolTip(pauseText);
    m_export->setAccessibleName(l10n.exportLogs());
    m_export->setToolTip(l10n.exportLogs());
    emptyStatus()->label()->setText(l10n.nullLogsDesc());
    view()->setAccessibleName(l10n.text(QStringLiteral("logs")));
}

void LogsTab::changeEvent(QEvent *event) {
    LiveListPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void LogsTab::setPaused(bool paused) {
    if (paused == m_paused)
        return;
    m_paused = paused;
    m_pause->setIconName(paused ? QStringLiteral("play_arrow") : QStringLiteral("pause"));
    retranslate();
    // Catches up at once, without waiting for the next log line to trigger an update.
    if (!paused)
        takeLatest();
}

void LogsTab::takeLatest() {
    if (m_paused || m_latest == m_taken)
        return;
    m_taken = m_latest;
    // m_state.logs must be the very list given to the feed, since refresh() later passes it to
    // refilter(), which numbers the items from the last take.
    m_state.logs = m_taken.list();
    m_feed->take(m_state.logs, m_taken.added());
}

void LogsTab::setQuery(const QString &query) {
    m_state.query = query;
    refresh();
}

void LogsTab::setKeywords(const QStringList &keywords) {
    m_state.keywords = keywords;
    refresh();
}

void LogsTab::refresh() {
    // Works on the lines already taken, so a search while paused filters the frozen list and lets
    // nothing newer in.
    m_feed->refilter(m_state.logs);
}

void LogsTab::rowsChanged() {
    setEmpty(m_rows->rowCount() == 0);
    // Drops the heights of payloads that no longer have a row, so the cache does not grow with the
    // log's history. The feed empties its measured, waiting rows before it calls this, so none of
    // them loses its height.
    m_heights.keepOnly(m_rows->rows(),
                       [](const Log &log) { return log.payload().value_or(QString()); });
}

bool LogsTab::measureRow(const Log &log) {
    const double width = m_delegate->textWidth(rowWidth());
    m_heights.setWidth(width);
    const QString payload = log.payload().value_or(QString());
    // The result tells the feed whether a layout was spent. Repeated text costs nothing from the
    // slice: 200 new lines with the same payload count as one layout.
    if (m_heights.contains(payload))
        return false;
    m_heights.get(payload, [&] { return rowExtent::logContentHeight(*m_measure, payload, width); });
    return true;
}

int LogsTab::rowExtent(const QModelIndex &index) {
    // A row the model does not have gets no height.
    if (!index.isValid() || index.row() >= m_rows->rowCount())
        return 0;
    // The list's own width, whatever width the view asks at: a view asking
    // without one must not make every height be measured again.
    const double measuring = m_delegate->textWidth(rowWidth());
    m_heights.setWidth(measuring);
    const QString payload = m_rows->at(index.row()).payload().value_or(QString());
    // Usually finds what measureRow() stored; it lays the text out only for rows that skipped it,
    // such as those from a refilter.
    const double content = m_heights.get(
        payload, [&] { return rowExtent::logContentHeight(*m_measure, payload, measuring); });
    // Rounded up so that a fractional height is not cut: 61.2 gives a row of 62.
    return int(std::ceil(rowExtent::logExtent(*m_measure, content)));
}

QCoro::Task<void> LogsTab::exportAll() {
    return m_exporter->exportAll();
}

bool LogsTab::isExporting() const {
    return m_exporter->state().exporting;
}

} // namespace tw
