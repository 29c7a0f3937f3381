#pragma once

// The ticket list as an item model with a painted card per ticket: a band
// tinted by priority with the priority word and the creation time, the
// subject with the status chip (or, for an open ticket, the close button, or
// a spinner while a close runs), and the last message in at most two lines.
// A click on the close button asks to close; anywhere else opens the ticket.
// Keyboard: Enter or Space opens, Delete closes the current open ticket.

#include "models/panel_records.h"

#include <QAbstractListModel>
#include <QListView>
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

class TicketListView : public QListView {
    Q_OBJECT
public:
    explicit TicketListView(QWidget *parent = nullptr);

    TicketListModel *ticketModel() const { return m_model; }
    // Where the close button of a row sits, in viewport coordinates.
    QRect closeButtonRect(int row) const;

signals:
    void openRequested(qint64 ticketId);
    void closeRequested(qint64 ticketId);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TicketListModel *m_model;
};

} // namespace tw
