/*
 * Joins the ticket controller to its widgets: user actions go to the controller as coroutines, and
 * its changed() signal comes back to render(), which sets the whole display from the state. The
 * page supplies the controller with callbacks for the confirmation, the draft dialog and the
 * ticket's route, so the controller itself opens no window. The coroutines are started through
 * spawnLogged(), each with a short label.
 */
#include "pages/support/ticket_list_page.h"

#include "pages/support/support_widgets.h"
#include "pages/support/ticket_draft_dialog.h"
#include "pages/support/ticket_list_controller.h"
#include "pages/support/ticket_list_view.h"

#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "models/route_names.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/load_state_view.h"
#include "widgets/loading_page.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tw {

// The controller is a child of the page and is destroyed with it, which is what ends its pending
// work through the QPointer checks.
TicketListPage::TicketListPage(const Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_controller(new TicketListController(parts.list, this))
    , m_routes(parts.routes) {
    const AppLocalizations &l = appLocalizations();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new LoadingPage(l.myTickets(), LoadingPage::Frame::withBack, this);
    layout->addWidget(m_frame);
    setAccessibleName(l.myTickets());

    m_create = new IconButton(QStringLiteral("add"), l.createTicket());
    m_create->setToolTip(l.createTicket());
    m_frame->setActions({m_create});

    m_list = new TicketListView;
    m_list->setAccessibleName(l.myTickets());
    m_frame->body()->setContent(m_list);

    connect(m_create, &QAbstractButton::clicked, this, &TicketListPage::createTicket);
    m_frame->setLoader([controller = m_controller] { return controller->fetchTickets(); });
    connect(m_list, &TicketListView::openRequested, this, &TicketListPage::openTicket);
    connect(m_list, &TicketListView::closeRequested, this, &TicketListPage::closeTicket);
    connect(m_controller, &TicketListController::changed, this, &TicketListPage::render);
    connect(
        m_controller, &TicketListController::message, this,
        [this](const QString &text, support::Tone tone) { showSupportMessage(this, text, tone); });
    // The signal reports later changes only, so the first display is drawn by hand; the state
    // starts as loading.
    render();
}

void TicketListPage::openTicket(qint64 id) {
    // The callback uses the page through this; the controller calls it at once, before its first
    // suspension.
    TicketListController::OpenTicket open = [this](qint64 ticketId) {
        return m_routes.open(this, routes::kTicketDetail, QVariant(ticketId));
    };
    spawnLogged(m_controller->openTicket(id, std::move(open)), QStringLiteral("a ticket"));
}

void TicketListPage::closeTicket(qint64 id) {
    TicketListController::Confirm confirm = [this] {
        const AppLocalizations &l = appLocalizations();
        return showMessage(this, l.confirmCloseTicket(), l.closeTicket(), l.confirm());
    };
    spawnLogged(m_controller->closeTicket(id, confirm), QStringLiteral("ticket close"));
}

void TicketListPage::createTicket() {
    TicketListController::AskDraft ask = [this](TicketDraft draft) {
        return askTicketDraft(this, std::move(draft));
    };
    spawnLogged(m_controller->createTicket(ask), QStringLiteral("ticket creation"));
}

// Loading is tested before error, and error before empty, so a reload shows as loading although
// earlier tickets are still held.
void TicketListPage::render() {
    const TicketListController::State &s = m_controller->state();
    // Both busy marks are set ahead of the branches, so they follow the state whichever body is
    // shown.
    ButtonBusy::of(m_create)->setBusy(s.creating);
    m_list->ticketModel()->setClosing(s.closing);
    LoadStateView *body = m_frame->body();
    if (s.loading) {
        body->showLoading();
    } else if (s.error) {
        body->showError(*s.error, LoadStateView::ExceptionText::keep);
    } else if (s.tickets.isEmpty()) {
        body->showEmpty(appLocalizations().noTicket());
    } else {
        // Filling the model resets it, which loses the view's current row. This method also runs
        // when only a flag changed, so an equal list is left alone.
        if (m_list->ticketModel()->tickets() != s.tickets)
            m_list->ticketModel()->setTickets(s.tickets);
        body->showContent();
    }
}

} // namespace tw
