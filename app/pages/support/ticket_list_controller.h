#pragma once

// The ticket list's logic, without widgets: loads the tickets, closes one
// after a confirmation and creates one from a dialog's draft. Closing and
// creating pass one 2-second guard; a refused action does nothing. A draft
// that was not sent fills the next creation dialog until one succeeds. The
// page owns it and hands in the dialogs; results after the page is gone are
// dropped.

#include "pages/screen_context.h"
#include "pages/support/action_throttle.h"
#include "pages/support/support_tone.h"

#include "models/panel_records.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <any>
#include <functional>
#include <optional>

namespace tw {

struct TicketDraft {
    QString subject;
    qint64 level = 0;
    QString message;
};

class TicketListController : public QObject {
    Q_OBJECT
public:
    struct State {
        QList<Ticket> tickets;
        bool loading = true;
        std::optional<QString> error;
        bool creating = false;
        bool closing = false;
    };
    // The confirmation: true to close, none when dismissed.
    using Confirm = std::function<QCoro::Task<std::optional<bool>>()>;
    // The creation dialog, filled with `draft`: the trimmed draft, or none
    // when cancelled.
    using AskDraft = std::function<QCoro::Task<std::optional<TicketDraft>>(TicketDraft draft)>;
    // Opens a ticket's page: done when it is closed or left.
    using OpenTicket = std::function<QCoro::Task<std::optional<std::any>>(qint64 ticketId)>;

    // What the list reaches outside itself: the panel client, and the app's
    // clock for the guard. The route table and the tests hand in the app's one
    // screen context; the list keeps only these.
    struct Parts {
        ApiService *api = nullptr;
        PageClock *clock = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : api(context.api)
            , clock(context.clock) {}
    };

    explicit TicketListController(const Parts &parts, QObject *parent = nullptr);

    const State &state() const { return m_state; }
    const TicketDraft &pendingDraft() const { return m_draft; }

    [[nodiscard]] QCoro::Task<void> fetchTickets();
    // The 2-second guard; true (and the time noted) when the action may run.
    bool checkDebounce();
    [[nodiscard]] QCoro::Task<void> closeTicket(qint64 ticketId, Confirm confirm);
    [[nodiscard]] QCoro::Task<void> createTicket(AskDraft ask);
    // Fetches the list again once the ticket's page is gone: it may have
    // changed either way.
    [[nodiscard]] QCoro::Task<void> openTicket(qint64 ticketId, OpenTicket open);

signals:
    void changed();
    void message(const QString &text, tw::support::Tone tone);

private:
    Parts m_parts;
    State m_state;
    TicketDraft m_draft;
    support::ActionThrottle m_throttle{std::chrono::seconds(2)};
};

} // namespace tw
