#pragma once

// "/tickets": the customer's tickets (ticket_list_view.h), the create action
// (a spinner while a creation runs), the close confirmation, and the list
// fetched again whenever an opened ticket's page closes.

#include "pages/screen_context.h"

#include <QWidget>

namespace tw {

class IconButton;
class LoadingPage;
class TicketListController;
class TicketListView;

class TicketListPage : public QWidget {
    Q_OBJECT
public:
    explicit TicketListPage(const ScreenContext &context, QWidget *parent = nullptr);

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
    ScreenContext m_context;
    LoadingPage *m_frame;
    TicketListView *m_list;
    IconButton *m_create;
};

} // namespace tw
