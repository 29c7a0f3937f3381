#pragma once

// "/tickets": the customer's tickets (ticket_list_view.h), the create action
// (a spinner while a creation runs), the close confirmation, and the list
// fetched again whenever an opened ticket's page closes.

#include "pages/support/support_services.h"

#include <QWidget>

class QStackedWidget;

namespace tw {

class IconButton;
class SupportPageFrame;
class TicketListController;
class TicketListView;

class TicketListPage : public QWidget {
    Q_OBJECT
public:
    TicketListPage(SupportServices services, QWidget *parent = nullptr);

    TicketListController *controller() const { return m_controller; }
    SupportPageFrame *frame() const { return m_frame; }
    TicketListView *list() const { return m_list; }
    IconButton *createButton() const { return m_create; }

    void openTicket(qint64 id);
    void closeTicket(qint64 id);
    void createTicket();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void refresh();

    TicketListController *m_controller;
    SupportPageFrame *m_frame;
    TicketListView *m_list;
    IconButton *m_create;
    QStackedWidget *m_createSlot;
    bool m_started = false;
};

} // namespace tw
