#pragma once

// A list view whose index widgets (the buttons a row holds through
// setIndexWidget) are in the accessible tree. Qt's own interface for item
// views offers a screen reader the rows as cells and never the widgets laid
// over them, so a button a mouse can press would not be there at all. This
// view's interface offers each row (named by its Qt::AccessibleTextRole, or
// its display text) with the row's index widget under it.

#include <QListView>

namespace tw {

class IndexWidgetList : public QListView {
    Q_OBJECT
public:
    explicit IndexWidgetList(QWidget *parent = nullptr);
};

} // namespace tw
