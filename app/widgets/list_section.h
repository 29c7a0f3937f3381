#pragma once

// Sections of settings rows: generateSection puts a ListHeader (when titled
// and not empty) and a divider between neighbouring rows; generateListView
// shows the views themselves, in order, in a scrolling column with 16 below
// the last. ListHeader is a section's title in the label-large style, in the
// primary colour, inset 16 at the sides and 12 above and below, with
// optional actions at the end.

#include <QList>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace tw {

// The line between two rows: one pixel in the outline-variant colour.
class ListDivider : public QWidget {
    Q_OBJECT
public:
    explicit ListDivider(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {0, 1}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

class ListHeader : public QWidget {
    Q_OBJECT
public:
    explicit ListHeader(const QString &title, const QList<QWidget *> &actions = {},
                        QWidget *parent = nullptr);
    QLabel *titleLabel() const { return m_title; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void styleTitle();
    QLabel *m_title;
};

// A row of actions shrunk to its content, for the end of a header.
QHBoxLayout *actionsRow(const QList<QWidget *> &actions);

// The items with a divider between neighbours, after a header when a title
// is given and the list is not empty.
QList<QWidget *> generateSection(const QList<QWidget *> &items,
                                 const std::optional<QString> &title = std::nullopt);

// A scroll area holding the views (entry i is item i itself).
class ScrollingList : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollingList(const QList<QWidget *> &items, QWidget *parent = nullptr);
    QList<QWidget *> items() const { return m_items; }

private:
    QList<QWidget *> m_items;
};

ScrollingList *generateListView(const QList<QWidget *> &items, QWidget *parent = nullptr);

} // namespace tw
