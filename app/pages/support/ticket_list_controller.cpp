/*
 * Loads, closes and creates tickets as coroutines that write one shared state and emit changed()
 * after updating it, so a listener can redraw from state() alone. Closing and creating pass the
 * throttle and their own busy flag, await a dialog callback, call the panel, and on success reload
 * through fetchTickets() before reporting. The controller may be destroyed while a coroutine is
 * suspended, so each one holds a QPointer and tests it before touching members again. A failed
 * load ends as text in the state, a failed close or creation as a message.
 */
#include "pages/support/ticket_list_controller.h"

#include "common/error_text.h"
#include "common/page_clock.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "panel/api_service.h"

#include <QPointer>

namespace tw {

TicketListController::TicketListController(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts) {}

// Tickets are replaced only on success: during a reload and after a failed one the state still
// holds the earlier list.
QCoro::Task<void> TicketListController::fetchTickets() {
    QPointer<TicketListController> self(this);
    m_state.loading = true;
    m_state.error.reset();
    emit changed();
    ApiService *api = m_parts.api;
    try {
        QCoro::Task<QList<Ticket>> fetching = api->fetchTickets();
        QList<Ticket> tickets = co_await fetching;
        if (!self)
            co_return;
        m_state.tickets = std::move(tickets);
    } catch (...) {
        // Describing and logging use no member, so they come before the check on self and a
        // failure is logged even when the controller is gone.
        const QString failure = describeError(std::current_exception());
        commonPrint().log(QStringLiteral("tickets: ") + failure);
        if (!self)
            co_return;
        m_state.error = failure;
    }
    m_state.loading = false;
    emit changed();
}

// Asking has a side effect, because an accepted call starts the wait for both actions: a close
// accepted at 0 s makes a creation at 1 s refused.
bool TicketListController::checkDebounce() {
    return m_throttle.tryAccept(m_parts.clock->now());
}

QCoro::Task<void> TicketListController::closeTicket(qint64 ticketId, Confirm confirm) {
    if (!checkDebounce() || m_state.closing)
        co_return;
    QPointer<TicketListController> self(this);
    QCoro::Task<std::optional<bool>> asking = confirm();
    const std::optional<bool> confirmed = co_await asking;
    // Both false and an empty answer differ from true, so declining and dismissing end here with
    // the state untouched.
    if (!self || confirmed != true)
        co_return;
    m_state.closing = true;
    emit changed();
    ApiService *api = m_parts.api;
    std::optional<QString> failure;
    bool closed = false;
    try {
        QCoro::Task<bool> closing = api->closeTicket(ticketId);
        closed = co_await closing;
        // A refusal is a failure with the operation's own text.
        if (!closed)
            failure = QStringLiteral("关闭工单失败");
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (failure)
        commonPrint().log(QStringLiteral("ticket close: ") + *failure);
    if (!self)
        co_return;
    // The busy flag stays set through the reload, so the old rows cannot offer the button again
    // before the new list is in.
    if (closed) {
        QCoro::Task<void> reloading = fetchTickets();
        co_await reloading;
        if (!self)
            co_return;
        emit message(appLocalizations().ticketClosed(), support::Tone::success);
    } else {
        // Reached only after a refusal or an exception, and both have filled the failure text.
        emit message(*failure, support::Tone::failure);
    }
    m_state.closing = false;
    emit changed();
}

QCoro::Task<void> TicketListController::openTicket(qint64 ticketId, OpenTicket open) {
    QPointer<TicketListController> self(this);
    QCoro::Task<std::optional<std::any>> pushing = open(ticketId);
    co_await pushing;
    if (!self)
        co_return;
    QCoro::Task<void> refetching = fetchTickets();
    co_await refetching;
}

QCoro::Task<void> TicketListController::createTicket(AskDraft ask) {
    if (!checkDebounce() || m_state.creating)
        co_return;
    QPointer<TicketListController> self(this);
    QCoro::Task<std::optional<TicketDraft>> asking = ask(m_draft);
    const std::optional<TicketDraft> draft = co_await asking;
    if (!self || !draft)
        co_return;
    // Kept before the request is sent, so a refusal or an exception leaves the text for the next
    // dialog. A cancelled dialog returns earlier and leaves the previous draft as it was.
    m_draft = *draft;
    m_state.creating = true;
    emit changed();
    ApiService *api = m_parts.api;
    std::optional<QString> failure;
    bool created = false;
    try {
        QCoro::Task<bool> creating =
            api->createTicket(draft->subject, draft->level, draft->message);
        created = co_await creating;
        if (!created)
            failure = QStringLiteral("创建工单失败");
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (failure)
        commonPrint().log(QStringLiteral("ticket creation: ") + *failure);
    if (!self)
        co_return;
    if (created) {
        m_draft = TicketDraft{};
        QCoro::Task<void> reloading = fetchTickets();
        co_await reloading;
        if (!self)
            co_return;
        emit message(appLocalizations().ticketCreatedSuccessfully(), support::Tone::success);
    } else {
        emit message(*failure, support::Tone::failure);
    }
    m_state.creating = false;
    emit changed();
}

} // namespace tw
