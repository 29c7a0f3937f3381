/*
 * Runs the panel calls for one ticket as coroutines and keeps their outcome in a single state that
 * the page redraws from on changed(). A fetch fills the ticket or, after its last attempt, the
 * error; a sent reply clears the draft and runs the same fetch again; a close leaves the state
 * alone and reports through signals. The controller can be destroyed during any wait, so each
 * coroutine holds a QPointer to it and tests that before touching a member again.
 */
#include "pages/support/ticket_detail_controller.h"

#include "pages/account/account_services.h"

#include "common/error_text.h"
#include "common/page_clock.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "panel/api_service.h"

#include <QPointer>

namespace tw {

TicketDetailController::TicketDetailController(const Parts &parts, qint64 ticketId, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_ticketId(ticketId) {}

bool TicketDetailController::isOpen() const {
    // False until a first fetch has succeeded, and for each status other than 0.
    return m_state.ticket && m_state.ticket->status == 0;
}

QCoro::Task<void> TicketDetailController::fetchTicketDetail() {
    QPointer<TicketDetailController> self(this);
    m_state.loading = true;
    m_state.error.reset();
    emit changed();
    // Copied into locals because the loop goes on using them after waits, and the catch block runs
    // before it is known whether this object still exists.
    ApiService *api = m_parts.api;
    PageClock *clock = m_parts.clock;
    const qint64 id = m_ticketId;
    QString failure;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        try {
            QCoro::Task<Ticket> fetching = api->fetchTicketDetail(id);
            Ticket ticket = co_await fetching;
            if (!self)
                co_return;
            m_state.ticket = std::move(ticket);
            m_state.loading = false;
            emit changed();
            co_return;
        } catch (...) {
            failure = withoutExceptionText(describeError(std::current_exception()));
            commonPrint().log(QStringLiteral("ticket ") + QString::number(id) +
                              QStringLiteral(", attempt ") + QString::number(attempt) +
                              QStringLiteral(": ") + failure);
        }
        // The pause stands outside the catch block, since C++ does not allow co_await inside a
        // handler.
        if (!self)
            co_return;
        // No pause follows the last attempt: three failures mean two waits of one second, then the
        // error.
        if (attempt < kAttempts) {
            QCoro::Task<void> waiting = account::waitOn(clock, std::chrono::seconds(1));
            co_await waiting;
            if (!self)
                co_return;
        }
    }
    // A ticket from an earlier fetch stays in the state beside the error.
    m_state.error = failure;
    m_state.loading = false;
    emit changed();
}

QCoro::Task<void> TicketDetailController::submitReply() {
    // The guard is asked before the text is read, and a refused press ends silently, without a
    // signal or a state change.
    if (!m_throttle.tryAccept(m_parts.clock->now()))
        co_return;
    const QString text = m_state.reply.trimmed();
    if (text.isEmpty())
        co_return;
    QPointer<TicketDetailController> self(this);
    m_state.submitting = true;
    emit changed();
    ApiService *api = m_parts.api;
    std::optional<QString> failure;
    try {
        QCoro::Task<bool> replying = api->replyTicket(m_ticketId, text);
        // A false answer and an exception both end up in `failure`, so one path below handles
        // them.
        if (!co_await replying)
            failure = QStringLiteral("回复工单失败");
    } catch (...) {
        failure = withoutExceptionText(describeError(std::current_exception()));
    }
    // Logged even when the page is gone by now.
    if (failure)
        commonPrint().log(QStringLiteral("ticket reply: ") + *failure);
    if (!self)
        co_return;
    if (failure) {
        emit message(appLocalizations().replyFailed() + QStringLiteral(":") + *failure,
                     support::Tone::failure);
    } else {
        // Cleared only on success, so a failed reply can be sent again. `submitting` stays true
        // through the reload and drops once the new conversation has been fetched or has failed.
        m_state.reply.clear();
        emit changed();
        QCoro::Task<void> reloading = fetchTicketDetail();
        co_await reloading;
        if (!self)
            co_return;
    }
    m_state.submitting = false;
    emit changed();
}

QCoro::Task<void> TicketDetailController::closeTicket() {
    if (!m_throttle.tryAccept(m_parts.clock->now()))
        co_return;
    QPointer<TicketDetailController> self(this);
    ApiService *api = m_parts.api;
    std::optional<QString> failure;
    try {
        QCoro::Task<bool> closing = api->closeTicket(m_ticketId);
        if (!co_await closing)
            failure = QStringLiteral("关闭工单失败");
    } catch (...) {
        failure = withoutExceptionText(describeError(std::current_exception()));
    }
    if (failure)
        commonPrint().log(QStringLiteral("ticket close: ") + *failure);
    if (!self)
        co_return;
    if (failure) {
        emit message(appLocalizations().failedToCloseTicket() + QStringLiteral(":") + *failure,
                     support::Tone::failure);
        co_return;
    }
    // The message goes out first because the page shows it and then leaves on closed().
    emit message(appLocalizations().ticketClosed(), support::Tone::success);
    emit closed();
}

} // namespace tw
