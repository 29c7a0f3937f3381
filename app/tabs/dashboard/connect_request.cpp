/*
 * Awaits one connect or disconnect call, turns whatever it raises into text and a log line, and
 * reports the end through a signal.
 */
#include "tabs/dashboard/connect_request.h"

#include "common/error_text.h"
#include "log/common_print.h"

#include <QPointer>

namespace tw {

ConnectRequest::ConnectRequest(UpdateStatus updateStatus, QObject *parent)
    : QObject(parent)
    , m_updateStatus(std::move(updateStatus)) {}

QCoro::Task<void> ConnectRequest::run(bool isStart) {
    QPointer<ConnectRequest> self(this);
    std::optional<QString> failure;
    try {
        QCoro::Task<void> status = m_updateStatus(isStart);
        co_await status;
    } catch (...) {
        failure = withoutExceptionText(describeError(std::current_exception()));
    }
    if (failure)
        commonPrint().log((isStart ? QStringLiteral("Connecting failed: ")
                                   : QStringLiteral("Disconnecting failed: ")) +
                          *failure);
    // Checked last, because the object may be destroyed while the call is awaited; the steps after
    // the await use only locals.
    if (self)
        emit finished(isStart, failure);
}

} // namespace tw
