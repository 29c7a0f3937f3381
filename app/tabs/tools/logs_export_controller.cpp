/*
 * Runs one export from the button press to the success notice, emitting changed() as the busy
 * state starts and ends.
 */
#include "tabs/tools/logs_export_controller.h"

#include "controller/app_controller.h"
#include "l10n/app_localizations.h"

#include <QPointer>

namespace tw {

LogsExportController::LogsExportController(const Parts &parts, Window window, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_window(std::move(window)) {}

QCoro::Task<void> LogsExportController::exportAll() {
    if (!m_parts.controller || m_state.exporting || !m_window.canShow())
        co_return;
    QPointer<LogsExportController> self(this);
    m_state.exporting = true;
    emit changed();
    QCoro::Task<std::optional<bool>> running = m_window.runShown(m_parts.controller->exportLogs());
    const std::optional<bool> written = co_await running;
    // The page may be destroyed during the await, so no member is touched before this check.
    if (!self)
        co_return;
    m_state.exporting = false;
    emit changed();
    // False and an empty optional both differ from true and end here without a notice.
    if (written != true)
        co_return;
    QCoro::Task<void> telling = m_window.tell(appLocalizations().exportSuccess());
    co_await telling;
}

} // namespace tw
