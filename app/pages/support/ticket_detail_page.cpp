/*
 * Builds the page for one ticket and redraws it from the controller's state. Typing, button
 * presses and Enter go to the controller; its changed() signal leads back to render(), which picks
 * the loading, error, empty or content view and fills the header, conversation and reply bar.
 * Widgets hold no truth of their own: the draft is copied into the state on each edit and written
 * back only when the two differ. A theme change also ends in render(), because the chips' colours
 * are set there.
 */
#include "pages/support/ticket_detail_page.h"

#include "pages/support/conversation_view.h"
#include "pages/support/support_rules.h"
#include "pages/support/support_widgets.h"
#include "pages/support/ticket_detail_controller.h"

#include "common/color_scheme.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "ui_support/text_style.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/load_state_view.h"
#include "widgets/loading_page.h"
#include "widgets/navigator.h"
#include "widgets/start_label.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tw {

namespace {

QString chipStyle(const QColor &fill, const QColor &ink) {
    // HexArgb keeps the alpha channel, which the plain colour name would drop. Both values go in
    // through one arg() call, so neither can be mistaken for a placeholder.
    return QStringLiteral(
               "QLabel { background: %1; color: %2; border-radius: 8px; padding: 3px 10px; }")
        .arg(fill.name(QColor::HexArgb), ink.name(QColor::HexArgb));
}

} // namespace

void ReplyField::keyPressEvent(QKeyEvent *event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Returns without calling the base class, so the Enter that sends does not also leave a line
    // break in the draft.
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        emit sendRequested();
        return;
    }
    if (enter) {
        // Inserted by hand to start a real new line; the base class would answer Shift+Enter with
        // a line separator inside the same block.
        insertPlainText(QStringLiteral("\n"));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Creates the controller as a child of the page, so both end together, then builds the widgets,
// and connects them last. render() touches nearly all of the members, so they must be set before
// anything can call it.
TicketDetailPage::TicketDetailPage(const Parts &parts, qint64 ticketId, QWidget *parent)
    : QWidget(parent)
    , m_controller(new TicketDetailController(parts.ticket, ticketId, this)) {
    const AppLocalizations &l = appLocalizations();
    const TextTheme &text = textTheme(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new LoadingPage(l.ticketDetail(), LoadingPage::Frame::withBack, this);
    layout->addWidget(m_frame);
    setAccessibleName(l.ticketDetail());
    m_close = new IconButton(QStringLiteral("close"), l.closeTicket());
    m_close->setToolTip(l.closeTicket());
    m_refresh = new IconButton(QStringLiteral("refresh"), l.refresh());
    m_refresh->setToolTip(l.refresh());
    m_frame->setActions({m_close, m_refresh});

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(content);
    header->setObjectName(QStringLiteral("ticketHeader"));
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 12, 16, 12);
    auto *first = new QHBoxLayout;
    m_subject = new StartLabel(QString(), header);
    // The subject is text somebody typed, so something like "<b>" is shown as written and not
    // taken as formatting.
    m_subject->setTextFormat(Qt::PlainText);
    m_subject->setWordWrap(true);
    QFont subjectFont = text.titleLarge.font;
    subjectFont.setBold(true);
    m_subject->setFont(subjectFont);
    m_status = new QLabel(header);
    first->addWidget(m_subject, 1);
    first->addWidget(m_status, 0, Qt::AlignTop);
    auto *second = new QHBoxLayout;
    m_priority = new QLabel(header);
    m_time = new QLabel(header);
    m_time->setFont(text.bodySmall.font);
    m_time->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    second->addWidget(m_priority);
    second->addWidget(m_time, 1);
    headerColumn->addLayout(first);
    headerColumn->addLayout(second);
    auto *headerBox = new QWidget(content);
    auto *headerBoxLayout = new QVBoxLayout(headerBox);
    headerBoxLayout->setContentsMargins(16, 12, 16, 4);
    headerBoxLayout->addWidget(header);
    column->addWidget(headerBox);

    m_conversation = new ConversationView(content);
    m_conversation->setAccessibleName(l.ticketDetail());
    column->addWidget(m_conversation, 1);
    m_noMessages = new QLabel(l.noTicket(), content);
    m_noMessages->setAlignment(Qt::AlignCenter);
    column->addWidget(m_noMessages, 1);

    m_replyBar = new QWidget(content);
    m_replyBar->setObjectName(QStringLiteral("replyBar"));
    auto *bar = new QHBoxLayout(m_replyBar);
    bar->setContentsMargins(12, 8, 12, 8);
    m_reply = new ReplyField(m_replyBar);
    m_reply->setPlaceholderText(l.inputReplyContent());
    m_reply->setAccessibleName(l.inputReplyContent());
    // Tab moves on to the send button instead of putting a tab character into the reply.
    m_reply->setTabChangesFocus(true);
    // Room for three lines of the current font plus a margin; longer replies scroll.
    m_reply->setFixedHeight(m_reply->fontMetrics().lineSpacing() * 3 + 14);
    m_send = new FilledButton(l.send(), m_replyBar);
    // At least 88 pixels, and wider when the translated label needs it.
    m_send->setFixedWidth(qMax(88, m_send->sizeHint().width()));
    bar->addWidget(m_reply, 1);
    bar->addWidget(m_send, 0, Qt::AlignVCenter);
    column->addWidget(m_replyBar);
    m_frame->setContent(content);

    connect(m_close, &QAbstractButton::clicked, this,
            [this] { spawnLogged(m_controller->closeTicket(), QStringLiteral("ticket close")); });
    // Goes through the frame rather than straight to the controller, whose fetch is handed to the
    // frame as its loader in the next statement.
    connect(m_refresh, &QAbstractButton::clicked, m_frame, &LoadingPage::refresh);
    m_frame->setLoader([controller = m_controller] { return controller->fetchTicketDetail(); });
    // setReply() does not emit changed(), so typing causes no redraw and cannot loop through
    // render().
    connect(m_reply, &QPlainTextEdit::textChanged, this,
            [this] { m_controller->setReply(m_reply->toPlainText()); });
    connect(m_reply, &ReplyField::sendRequested, this, &TicketDetailPage::send);
    connect(m_send, &QAbstractButton::clicked, this, &TicketDetailPage::send);
    connect(m_controller, &TicketDetailController::changed, this, &TicketDetailPage::render);
    connect(
        m_controller, &TicketDetailController::message, this,
        [this](const QString &text, support::Tone tone) { showSupportMessage(this, text, tone); });
    // The value true tells whoever opened this route that the ticket was closed.
    connect(m_controller, &TicketDetailController::closed, this,
            [this] { closeRoute(this, std::any(true)); });
    // Registered after all widgets exist, since the callback styles the header and reply bar and
    // then runs the full render().
    followTheme(this, [this, header] {
        const ColorScheme &scheme = colorScheme(this);
        header->setStyleSheet(
            QStringLiteral("#ticketHeader { background: %1; border-radius: 12px; }")
                .arg(scheme.surfaceContainerLow.name()));
        m_replyBar->setStyleSheet(
            QStringLiteral("#replyBar { background: %1; border-top: 1px solid %2; }")
                .arg(scheme.surface.name(), scheme.outlineVariant.name()));
        // The status and priority chips take their colours as they are drawn.
        render();
    });
}

void TicketDetailPage::send() {
    // Enter in the reply field arrives here without passing the send button, so a busy button
    // alone would not stop a second send; the state does.
    if (m_controller->state().submitting)
        return;
    spawnLogged(m_controller->submitReply(), QStringLiteral("ticket reply"));
}

QString TicketDetailPage::statusText() const {
    // Reads the label itself, so it gives the status last drawn and is empty until a ticket has
    // been shown.
    return m_status->text();
}

// Works in two parts. The close button, the busy mark and the draft are updated on each call; the
// rest is reached only when a ticket can be shown. The order of the tests matters: loading hides
// an older ticket during a refresh, and an error wins over a ticket that is still held.
void TicketDetailPage::render() {
    const TicketDetailController::State &s = m_controller->state();
    const ColorScheme &scheme = colorScheme(this);
    const AppLocalizations &l = appLocalizations();
    const bool open = m_controller->isOpen();
    m_close->setVisible(open);
    LoadStateView *body = m_frame->body();
    ButtonBusy::of(m_send)->setBusy(s.submitting);
    // Rewriting an equal text would throw the cursor back to the start and drop the undo history.
    // After a sent reply the state is empty and the field is not, so the field is cleared; the
    // textChanged this causes only stores the same empty text again.
    if (m_reply->toPlainText() != s.reply)
        m_reply->setPlainText(s.reply);
    if (s.loading) {
        body->showLoading();
        return;
    }
    if (s.error) {
        body->showError(*s.error, LoadStateView::ExceptionText::strip);
        return;
    }
    if (!s.ticket) {
        body->showEmpty(l.noTicket());
        return;
    }
    const Ticket &t = *s.ticket;
    m_subject->setText(t.subject);
    m_status->setText(support::ticketStatusText(t.status));
    m_status->setStyleSheet(open ? chipStyle(scheme.primaryContainer, scheme.onPrimaryContainer)
                                 : chipStyle(scheme.surfaceContainer, scheme.onSurfaceVariant));
    m_priority->setText(support::ticketPriorityText(t.level));
    // Level 2 takes the error colours and level 1 the secondary ones; level 0 and unknown levels
    // share the neutral chip.
    m_priority->setStyleSheet(
        t.level == 2   ? chipStyle(scheme.errorContainer, scheme.onErrorContainer)
        : t.level == 1 ? chipStyle(scheme.secondaryContainer, scheme.onSecondaryContainer)
                       : chipStyle(scheme.surfaceContainer, scheme.onSurfaceVariant));
    m_time->setText(support::messageTime(t.createdAt));
    // A ticket without a message list is treated like one with an empty list, and both show the
    // "no messages" label in place of the conversation.
    const QList<TicketMessage> messages = t.message.value_or(QList<TicketMessage>{});
    // The list is handed over only when it changed, so a theme change or a refresh without news
    // leaves the conversation view as it is.
    if (m_conversation->conversation()->messages() != messages)
        m_conversation->setMessages(messages);
    m_conversation->setVisible(!messages.isEmpty());
    m_noMessages->setVisible(messages.isEmpty());
    // Hidden for a ticket that is not open, which leaves the conversation readable without a way
    // to answer.
    m_replyBar->setVisible(open);
    body->showContent();
}

} // namespace tw
