#pragma once

// A list view whose rows a screen reader can work. Qt's own interface for
// item views offers the rows as cells and never the widgets laid over them
// (the buttons a row holds through setIndexWidget), and a cell's only action
// toggles a selection. This view's interface offers each row, named by its
// Qt::AccessibleTextRole (or its display text) and described by its
// Qt::AccessibleDescriptionRole, with the row's index widget under it and the
// actions the view lists for that row. The keys of those actions run them on
// the current row, so what a reader offers and what the keyboard does are
// one list.

#include <QKeySequence>
#include <QListView>

namespace tw {

class IndexWidgetList : public QListView {
    Q_OBJECT
public:
    struct RowAction {
        // The action's name on the accessibility bus; the first one a row
        // lists is its default action.
        QString name;
        // What a reader says, in the customer's language.
        QString label;
        QList<QKeySequence> keys;
    };

    explicit IndexWidgetList(QWidget *parent = nullptr);

    // What the row at `index` offers now (none by default).
    virtual QList<RowAction> rowActions(const QModelIndex &index) const;
    // Runs the named action of the row, when the row offers it now.
    void runRowAction(const QModelIndex &index, const QString &name);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Runs an action that rowActions offered for the row.
    virtual void triggerRowAction(const QModelIndex &index, const QString &name);
};

} // namespace tw
