#pragma once

// "/tickets": the customer's tickets (ticket_list_view.h), the create action
// (a spinner while a creation runs), the close confirmation, and the list
// fetched again whenever an opened ticket's page closes.

#include "pages/screen_context.h"
#include "pages/support/ticket_list_controller.h"

#include <QWidget>

namespace tw {

class IconButton;
class LoadingPage;
class TicketListView;

class TicketListPage : public QWidget {
    Q_OBJECT
public:
    // The list's parts and the routes (a ticket's page opens from here).
    struct Parts {
        TicketListController::Parts list;
        ScreenRoutes routes;

        Parts(const ScreenContext &context)
            : list(context)
            , routes(context.routes) {}
    };

    explicit TicketListPage(const Parts &parts, QWidget *parent = nullptr);

    TicketListController *controller() const { return m_controller; }
    LoadingPage *frame() const { return m_frame; }
    TicketListView *list() const { return m_list; }
    IconButton *createButton() const { return m_create; }

    void openTicket(qint64 id);
    void closeTicket(qint64 id);
    void createTicket();

private:
    void render();

    TicketListController *m_controller;
    ScreenRoutes m_routes;
    LoadingPage *m_frame;
    TicketListView *m_list;
    IconButton *m_create;
};

} // namespace tw
