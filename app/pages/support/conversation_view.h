#pragma once

// A ticket's conversation as an item model with painted bubbles: the
// customer's own messages at the end of the line on the primary container,
// the staff's at the start on the surface container, each with its time
// under it. Text stays plain. Heights are measured once per message and
// width, so long conversations scroll without laying text out again.

#include "models/panel_records.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>

namespace tw {

class ConversationModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setMessages(const QList<TicketMessage> &messages);
    const QList<TicketMessage> &messages() const { return m_messages; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<TicketMessage> m_messages;
};

class BubbleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // The bubble's rectangle for a row of the given option.
    QRect bubbleRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void clearCache() { m_heights.clear(); }

private:
    QSize textSize(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    mutable QHash<int, QSize> m_heights;
    mutable int m_cachedWidth = -1;
};

class ConversationView : public QListView {
    Q_OBJECT
public:
    explicit ConversationView(QWidget *parent = nullptr);
    ConversationModel *conversation() const { return m_model; }
    BubbleDelegate *bubbles() const { return m_delegate; }
    void setMessages(const QList<TicketMessage> &messages);

private:
    ConversationModel *m_model;
    BubbleDelegate *m_delegate;
};

} // namespace tw
