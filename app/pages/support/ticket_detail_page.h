#pragma once

// "/ticket_detail": one ticket's header (subject, status, priority, time),
// its conversation (conversation_view.h) and, while the ticket is open, the
// reply bar (Enter sends, Shift+Enter starts a new line) and the close
// action. A successful close leaves the page with true.

#include "pages/screen_context.h"
#include "pages/support/ticket_detail_controller.h"

#include <QPlainTextEdit>
#include <QWidget>

class QLabel;

namespace tw {

class ConversationView;
class FilledButton;
class IconButton;
class LoadingPage;
class StartLabel;

// The reply field: Enter (or the keypad's) sends, Shift+Enter is a new line.
class ReplyField : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

signals:
    void sendRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class TicketDetailPage : public QWidget {
    Q_OBJECT
public:
    // The ticket's parts.
    struct Parts {
        TicketDetailController::Parts ticket;

        Parts(const ScreenContext &context)
            : ticket(context) {}
    };

    TicketDetailPage(const Parts &parts, qint64 ticketId, QWidget *parent = nullptr);

    TicketDetailController *controller() const { return m_controller; }
    LoadingPage *frame() const { return m_frame; }
    ConversationView *conversation() const { return m_conversation; }
    ReplyField *replyField() const { return m_reply; }
    FilledButton *sendButton() const { return m_send; }
    IconButton *closeButton() const { return m_close; }
    IconButton *refreshButton() const { return m_refresh; }
    QWidget *replyBar() const { return m_replyBar; }
    QString statusText() const;

private:
    void render();
    void send();

    TicketDetailController *m_controller;
    LoadingPage *m_frame;
    IconButton *m_close;
    IconButton *m_refresh;
    StartLabel *m_subject;
    QLabel *m_status;
    QLabel *m_priority;
    QLabel *m_time;
    ConversationView *m_conversation;
    QLabel *m_noMessages;
    QWidget *m_replyBar;
    ReplyField *m_reply;
    FilledButton *m_send;
};

} // namespace tw
