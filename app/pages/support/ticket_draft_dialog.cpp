/*
 * Asks for a new ticket's title, priority and text in a dialog and hands them back as one draft.
 * The form fills its fields from a given draft and can turn them into a checked one; the dialog
 * around it closes with a value only when that check passes. The same draft type is used going in
 * and coming out, so entered values can be offered again.
 */
#include "pages/support/ticket_draft_dialog.h"

#include "pages/support/support_widgets.h"

#include "common/color_scheme.h"
#include "l10n/app_localizations.h"
#include "ui_support/text_style.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tw {

namespace {

QLabel *makeError(QWidget *parent) {
    auto *label = new QLabel(parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colorScheme(parent).error);
    label->setPalette(palette);
    label->setFont(textTheme(parent).bodySmall.font);
    // Hidden explicitly, because a child that was never hidden would appear together with its
    // parent. validate() shows it when needed.
    label->hide();
    return label;
}

} // namespace

TicketDraftForm::TicketDraftForm(const TicketDraft &draft, QWidget *parent)
    : QWidget(parent) {
    const AppLocalizations &l = appLocalizations();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *titleLabel = new QLabel(l.ticketTitle(), this);
    m_title = new QLineEdit(draft.subject, this);
    m_title->setAccessibleName(l.ticketTitle());
    titleLabel->setBuddy(m_title);
    m_titleError = makeError(this);
    auto *levelLabel = new QLabel(l.priority(), this);
    m_level = new QComboBox(this);
    // Each item's position equals the level stored with it. The constructor selects by position
    // and validate() reads the stored level, so the two must stay in step.
    m_level->addItem(l.low(), 0);
    m_level->addItem(l.medium(), 1);
    m_level->addItem(l.high(), 2);
    // A level outside the list is pulled to its nearest end: 5 selects high and -1 selects low,
    // where setCurrentIndex(-1) would leave nothing selected.
    m_level->setCurrentIndex(qBound(0, int(draft.level), 2));
    styleDropDown(m_level);
    m_level->setAccessibleName(l.priority());
    levelLabel->setBuddy(m_level);
    auto *contentLabel = new QLabel(l.ticketContent(), this);
    m_content = new QPlainTextEdit(draft.message, this);
    m_content->setTabChangesFocus(true);
    m_content->setAccessibleName(l.ticketContent());
    m_content->setFixedHeight(m_content->fontMetrics().lineSpacing() * 3 + 16);
    contentLabel->setBuddy(m_content);
    m_contentError = makeError(this);
    for (QWidget *w : QList<QWidget *>{titleLabel, m_title, m_titleError, levelLabel, m_level,
                                       contentLabel, m_content, m_contentError})
        column->addWidget(w);
    setMinimumWidth(320);
}

// Trims both texts before testing them, so blanks alone count as empty and the returned draft
// carries no outer blanks. Both error lines are refreshed on each call, which also hides the one
// for a field filled in since. With both fields empty both errors show, and the focus goes to the
// title.
std::optional<TicketDraft> TicketDraftForm::validate() {
    const AppLocalizations &l = appLocalizations();
    TicketDraft draft{m_title->text().trimmed(), m_level->currentData().toLongLong(),
                      m_content->toPlainText().trimmed()};
    m_titleError->setText(l.pleaseInputTicketTitle());
    m_titleError->setVisible(draft.subject.isEmpty());
    m_contentError->setText(l.pleaseInputTicketContent());
    m_contentError->setVisible(draft.message.isEmpty());
    if (draft.subject.isEmpty()) {
        m_title->setFocus();
        return std::nullopt;
    }
    if (draft.message.isEmpty()) {
        m_content->setFocus();
        return std::nullopt;
    }
    return draft;
}

AlertDialog *makeTicketDraftDialog(const TicketDraft &draft, TicketDraftForm **formOut) {
    const AppLocalizations &l = appLocalizations();
    auto *form = new TicketDraftForm(draft);
    auto *cancel = new TextButton(l.cancel());
    auto *create = new FilledButton(l.create());
    auto *dialog = new AlertDialog(l.createTicket(), form, {cancel, create});
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog); });
    QObject::connect(create, &QAbstractButton::clicked, dialog, [dialog, form] {
        // A failed check leaves the dialog open with its errors showing and the typed text intact.
        if (const std::optional<TicketDraft> valid = form->validate())
            closeRoute(dialog, std::any(*valid));
    });
    // Enter in the title presses the create button, so it passes through the same check as a
    // click.
    QObject::connect(form->titleField(), &QLineEdit::returnPressed, create,
                     &QAbstractButton::click);
    // Optional: a caller that does not need the form passes null, and one that does gets a pointer
    // to the form inside the dialog.
    if (formOut)
        *formOut = form;
    return dialog;
}

[[nodiscard]] QCoro::Task<std::optional<TicketDraft>> askTicketDraft(const QWidget *from,
                                                                     TicketDraft draft) {
    // The type named here has to match the TicketDraft that the create button wraps in std::any;
    // cancel closes without a value. This function is no coroutine itself, so the dialog is built
    // during the call.
    return showCommonDialog<TicketDraft>(from, makeTicketDraftDialog(draft));
}

} // namespace tw
