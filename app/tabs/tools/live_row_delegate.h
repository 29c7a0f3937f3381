#pragma once

// The rows of the live lists (connections, requests, log lines) in the kit's
// row look: a wrapping title, one line below it, a row of action chips and,
// on the connections page, a close button at the end. Heights come from the
// page (row_extents.h) so the view never lays a row out to size it. Chips and
// the close button are hit-tested here (editorEvent) and reported as
// signals; the row itself takes no tap.

#include "tabs/tools/row_titles.h"

#include <QStyledItemDelegate>

#include <functional>

namespace tw {

class LiveRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role {
        SubtitleRole = Qt::UserRole + 1, // QString: the line under the title
        ChipsRole,                       // QStringList
        CopyTextRole,                    // QString: what Ctrl+C copies
    };
    enum class Look {
        connection, // subtitle in body medium; chips wrap
        log,        // subtitle (the time) in body small, primary colour
    };
    static constexpr int kCloseBox = 48;
    static constexpr int kSidePadding = 16;

    using Extent = std::function<int(const QModelIndex &index, int width)>;

    LiveRowDelegate(Look look, bool closeButton, Extent extent, QObject *parent = nullptr);

    // The width the row's texts are laid out at in a list `rowWidth` wide.
    int textWidth(int rowWidth) const;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    struct Layout {
        QRect title;
        QRect subtitle;
        QList<QRect> chips; // one per chip of ChipsRole, in order
        QRect close;        // empty without a close button
    };
    Layout layout(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    // The titles laid out so far (tests).
    const RowTitles &titles() const { return m_titles; }

signals:
    void chipActivated(const QModelIndex &index, const QString &chip);
    void closeActivated(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    Look m_look;
    bool m_closeButton;
    Extent m_extent;
    // Placing a title and drawing it share one layout, kept while the row shows.
    mutable RowTitles m_titles;
};

} // namespace tw
