#pragma once

// The settings row's look for long lists (QListView and a model): an
// optional leading icon, a title, an optional subtitle and an optional
// trailing text, with the row's hover, press and focus layer. Row heights
// come from the measured line heights (Measure), so the view never lays a
// row's text out to size it: 56 for one line, 72 with a subtitle, more when
// the type scale is larger.

#include <QStyledItemDelegate>

#include <memory>

namespace tw {

class Measure;

class ListRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The model's roles beside DisplayRole (the title).
    enum Role {
        SubtitleRole = Qt::UserRole + 1, // QString
        LeadingIconRole,                 // QString: an icon name
        TrailingTextRole,                // QString
    };

    // Without a measure, one of the app's text theme is made.
    explicit ListRowDelegate(const Measure *measure = nullptr, QObject *parent = nullptr);
    ~ListRowDelegate() override;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    std::unique_ptr<Measure> m_own;
    const Measure *m_measure;
};

} // namespace tw
