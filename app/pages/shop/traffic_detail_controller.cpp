/*
 * Loads the traffic records in a coroutine and reports through one state and the changed signal:
 * first loading with the old error cleared, then new logs or an error text. A failed reload keeps
 * the earlier logs.
 */
#include "pages/shop/traffic_detail_controller.h"

#include "common/error_text.h"
#include "log/common_print.h"
#include "panel/api_service.h"

#include <QPointer>

namespace tw {

TrafficDetailController::TrafficDetailController(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts) {}

QCoro::Task<void> TrafficDetailController::fetchTrafficLogs() {
    QPointer<TrafficDetailController> self(this);
    m_state.loading = true;
    m_state.error.reset();
    emit changed();
    ApiService *api = m_parts.api;
    try {
        QCoro::Task<QList<TrafficLog>> fetching = api->fetchTrafficLogs();
        QList<TrafficLog> logs = co_await fetching;
        // The controller may be destroyed during the await; once self is null, no member may be
        // touched.
        if (!self)
            co_return;
        m_state.logs = std::move(logs);
    } catch (...) {
        // Shown as the panel client words it, nothing taken out.
        const QString text = describeError(std::current_exception());
        commonPrint().log(QStringLiteral("traffic: the records could not be loaded: ") + text);
        if (!self)
            co_return;
        m_state.error = text;
    }
    m_state.loading = false;
    emit changed();
}

} // namespace tw
