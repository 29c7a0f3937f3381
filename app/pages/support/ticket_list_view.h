#pragma once

// The ticket list as an item model with a painted card per ticket: a band
// tinted by priority with the priority word and the creation time, the
// subject with the status chip (or, for an open ticket, the close button, or
// a spinner while a close runs), and the last message in at most two lines.
// A click on the close button asks to close; anywhere else opens the ticket.
// Opening and closing are also the row's actions, for the keyboard (Enter or
// Space opens, Delete closes the current open ticket) and for a screen
// reader, which finds no button inside a painted row.

#include "models/panel_records.h"
#include "widgets/index_widget_list.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace tw {

class TicketListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TicketRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void setTickets(const QList<Ticket> &tickets);
    void setClosing(bool closing);
    bool isClosing() const { return m_closing; }
    const QList<Ticket> &tickets() const { return m_tickets; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Ticket> m_tickets;
    bool m_closing = false;
};

class TicketRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // Where an open ticket's close button sits within the row.
    static QRect closeButtonRect(const QStyleOptionViewItem &option, const QModelIndex &index);
};

class TicketListView : public IndexWidgetList {
    Q_OBJECT
public:
    // The name of the close action on the accessibility bus; opening is the
    // row's press.
    static const QString kCloseAction;

    explicit TicketListView(QWidget *parent = nullptr);

    QList<RowAction> rowActions(const QModelIndex &index) const override;

    TicketListModel *ticketModel() const { return m_model; }
    // Where the close button of a row sits, in viewport coordinates.
    QRect closeButtonRect(int row) const;

signals:
    void openRequested(qint64 ticketId);
    void closeRequested(qint64 ticketId);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void triggerRowAction(const QModelIndex &index, const QString &name) override;

private:
    TicketListModel *m_model;
};

} // namespace tw
