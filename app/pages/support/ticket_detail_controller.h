#pragma once

// One ticket's conversation, without widgets: fetches the ticket (three
// attempts 1 s apart), sends a reply and closes the ticket. Replying and
// closing pass one 2-second guard. A reply stays in its field until the
// panel took it. The page owns it; results after the page is gone are
// dropped.

#include "pages/screen_context.h"
#include "pages/support/action_throttle.h"
#include "pages/support/support_tone.h"

#include "models/panel_records.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tw {

class TicketDetailController : public QObject {
    Q_OBJECT
public:
    static constexpr int kAttempts = 3;

    struct State {
        std::optional<Ticket> ticket;
        bool loading = true;
        std::optional<QString> error;
        bool submitting = false;
        QString reply;
    };

    // What the ticket reaches outside itself: the panel client, and the app's
    // clock for the attempts' pauses and the guard.
    struct Parts {
        ApiService *api = nullptr;
        PageClock *clock = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : api(context.api)
            , clock(context.clock) {}
    };

    TicketDetailController(const Parts &parts, qint64 ticketId, QObject *parent = nullptr);

    qint64 ticketId() const { return m_ticketId; }
    const State &state() const { return m_state; }
    // The ticket is held and open: the reply bar and the close action show.
    bool isOpen() const;

    void setReply(const QString &text) { m_state.reply = text; }
    [[nodiscard]] QCoro::Task<void> fetchTicketDetail();
    [[nodiscard]] QCoro::Task<void> submitReply();
    [[nodiscard]] QCoro::Task<void> closeTicket();

signals:
    void changed();
    void message(const QString &text, tw::support::Tone tone);
    // The panel closed the ticket: the page leaves with true.
    void closed();

private:
    Parts m_parts;
    qint64 m_ticketId;
    State m_state;
    support::ActionThrottle m_throttle{std::chrono::seconds(2)};
};

} // namespace tw
