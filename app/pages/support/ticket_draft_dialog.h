#pragma once

// The ticket creation dialog: title, priority and content, each checked when
// Create is pressed (a blank title or content shows its message under the
// field and keeps the dialog open). It opens filled with a draft, so a ticket
// that was not sent comes back as it was typed.

#include "pages/support/ticket_list_controller.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tw {

class AlertDialog;
class FilledButton;
class TextButton;

class TicketDraftForm : public QWidget {
    Q_OBJECT
public:
    TicketDraftForm(const TicketDraft &draft, QWidget *parent = nullptr);

    // The trimmed draft when every field is valid; else none, with the
    // messages shown.
    std::optional<TicketDraft> validate();

    QLineEdit *titleField() const { return m_title; }
    QComboBox *levelField() const { return m_level; }
    QPlainTextEdit *contentField() const { return m_content; }
    QLabel *titleError() const { return m_titleError; }
    QLabel *contentError() const { return m_contentError; }

private:
    QLineEdit *m_title;
    QComboBox *m_level;
    QPlainTextEdit *m_content;
    QLabel *m_titleError;
    QLabel *m_contentError;
};

// The dialog around the form: Cancel closes it with nothing, Create with the
// draft once it is valid.
AlertDialog *makeTicketDraftDialog(const TicketDraft &draft, TicketDraftForm **form = nullptr);

// Shows the dialog over `from` and completes with the draft, or none.
[[nodiscard]] QCoro::Task<std::optional<TicketDraft>> askTicketDraft(const QWidget *from,
                                                                     TicketDraft draft);

} // namespace tw
