/*
 * Makes a list view's rows, their actions and the widgets set on them reachable from the keyboard
 * and from assistive tools. The accessible tree has three levels: the list, one interface per row,
 * and the row's index widget if it has one. Rows keep no copy of the data but ask the view and its
 * model at each call. Key presses and accessible actions both draw on rowActions and end in
 * triggerRowAction.
 */
#include "widgets/index_widget_list.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>

#include <memory>
#include <optional>
#include <vector>

namespace tw {

namespace {

class ListAccessible;

// One row: its text, its place on the screen, its index widget and the
// actions its view offers for it.
class RowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Holds a row number and not a model index, so after rows are inserted or removed the same
    // object speaks for whatever now stands at that number.
    RowAccessible(ListAccessible *list, int row)
        : m_list(list)
        , m_row(row) {}

    bool isValid() const override;
    // A row has no QObject behind it, which is why the list registers it by id and must delete it
    // itself.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int x, int y) const override {
        // A point on the row but outside its widget gives null, meaning that the row itself is the
        // deepest hit.
        QAccessibleInterface *held = child(0);
        return held && held->rect().contains(x, y) ? held : nullptr;
    }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override {
        QWidget *held = heldWidget();
        return index == 0 && held ? QAccessible::queryAccessibleInterface(held) : nullptr;
    }
    int childCount() const override { return heldWidget() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override {
        QWidget *held = heldWidget();
        return held && child && child->object() == held ? 0 : -1;
    }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override {
        // Handing out this interface is what lets a screen reader list and run the row's actions.
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    QStringList actionNames() const override;
    QString localizedActionName(const QString &name) const override;
    QString localizedActionDescription(const QString &name) const override {
        return localizedActionName(name);
    }
    void doAction(const QString &name) override;
    QStringList keyBindingsForAction(const QString &name) const override;

private:
    IndexWidgetList *view() const;
    std::optional<IndexWidgetList::RowAction> action(const QString &name) const;
    QModelIndex index() const;
    QWidget *heldWidget() const;

    // Not owned. The list's destructor deletes the rows, so the pointer holds for as long as they
    // exist.
    ListAccessible *m_list;
    int m_row;
};

// Creates row interfaces on demand and keeps their ids, so that asking for a row again gives the
// same object. They stay when the model shrinks; isValid then reports those past the end as
// invalid, and they serve again if it grows.
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(QListView *view)
        : QAccessibleWidget(view, QAccessible::List) {}
    ~ListAccessible() override {
        // Registered interfaces live in Qt's accessibility cache, and the ones made here point
        // back at this list, so they have to go with it.
        for (const QAccessible::Id id : m_ids)
            QAccessible::deleteAccessibleInterface(id);
    }

    // The cast relies on makeInterface, which creates this class for an IndexWidgetList and
    // nothing else.
    IndexWidgetList *view() const { return static_cast<IndexWidgetList *>(widget()); }
    int rows() const {
        return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0;
    }

    int childCount() const override { return rows(); }
    QAccessibleInterface *child(int index) const override {
        if (index < 0 || index >= rows())
            return nullptr;
        // Fills the list up to the index asked for, keeping m_ids[i] the id of row i: a first
        // request for row 3 creates rows 0 to 3.
        while (int(m_ids.size()) <= index) {
            auto *row = new RowAccessible(const_cast<ListAccessible *>(this), int(m_ids.size()));
            m_ids.push_back(QAccessible::registerAccessibleInterface(row));
        }
        return QAccessible::accessibleInterface(m_ids[size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        // Searches just the rows already created, since an interface that was handed out must be
        // among them; ids past the current row count are passed over.
        for (size_t i = 0; i < m_ids.size() && int(i) < rows(); ++i)
            if (QAccessible::accessibleInterface(m_ids[i]) == child)
                return int(i);
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        // indexAt expects viewport coordinates, while assistive tools ask in screen coordinates.
        const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex at = view()->indexAt(local);
        return at.isValid() ? child(at.row()) : nullptr;
    }
    QAccessibleInterface *focusChild() const override {
        const QModelIndex current = view()->currentIndex();
        // The current row counts as focused just while the list itself has the keyboard; focus
        // inside an index widget is not reported here.
        return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    mutable std::vector<QAccessible::Id> m_ids;
};

bool RowAccessible::isValid() const {
    // The list is checked before its rows are counted, because counting them goes through the
    // view.
    return m_list && m_list->isValid() && m_row < m_list->rows();
}
QWindow *RowAccessible::window() const {
    return m_list->window();
}
QAccessibleInterface *RowAccessible::parent() const {
    return m_list;
}
IndexWidgetList *RowAccessible::view() const {
    return m_list->view();
}
QModelIndex RowAccessible::index() const {
    QAbstractItemModel *model = view()->model();
    return model ? model->index(m_row, 0, view()->rootIndex()) : QModelIndex();
}
QWidget *RowAccessible::heldWidget() const {
    const QModelIndex at = index();
    return at.isValid() ? view()->indexWidget(at) : nullptr;
}
QString RowAccessible::text(QAccessible::Text t) const {
    const QModelIndex at = index();
    if (t == QAccessible::Description)
        return at.data(Qt::AccessibleDescriptionRole).toString();
    if (t != QAccessible::Name)
        return {};
    // The model's accessible text wins, and the visible text stands in when there is none. Without
    // a valid index both are empty.
    const QString spoken = at.data(Qt::AccessibleTextRole).toString();
    return spoken.isEmpty() ? at.data(Qt::DisplayRole).toString() : spoken;
}
QRect RowAccessible::rect() const {
    // visualRect is relative to the viewport, so the corner is moved to the screen and the size
    // kept.
    const QRect local = view()->visualRect(index());
    return QRect(view()->viewport()->mapToGlobal(local.topLeft()), local.size());
}
QAccessible::State RowAccessible::state() const {
    QAccessible::State s;
    s.focusable = true;
    s.selectable = true;
    const QModelIndex at = index();
    s.focused = view()->hasFocus() && view()->currentIndex() == at;
    // A row scrolled fully out of the viewport counts as invisible even though the list is shown;
    // one that is partly in view does not.
    s.invisible =
        !view()->isVisible() || !view()->viewport()->rect().intersects(view()->visualRect(at));
    s.offscreen = s.invisible;
    return s;
}

// Asks the view afresh, as the actions on offer may differ by row and over time. The result is a
// copy, since the list it was found in ends with this call.
std::optional<IndexWidgetList::RowAction> RowAccessible::action(const QString &name) const {
    if (!isValid())
        return std::nullopt;
    const QList<IndexWidgetList::RowAction> offered = view()->rowActions(index());
    const auto found = std::ranges::find(offered, name, &IndexWidgetList::RowAction::name);
    if (found == offered.end())
        return std::nullopt;
    return *found;
}
QStringList RowAccessible::actionNames() const {
    QStringList names;
    if (isValid())
        for (const IndexWidgetList::RowAction &offered : view()->rowActions(index()))
            names << offered.name;
    return names;
}
QString RowAccessible::localizedActionName(const QString &name) const {
    const std::optional<IndexWidgetList::RowAction> found = action(name);
    return found ? found->label : QString();
}
void RowAccessible::doAction(const QString &name) {
    // runRowAction checks the name against the current offer, so a name read out earlier and since
    // withdrawn does nothing.
    if (isValid())
        view()->runRowAction(index(), name);
}
QStringList RowAccessible::keyBindingsForAction(const QString &name) const {
    QStringList keys;
    if (const std::optional<IndexWidgetList::RowAction> found = action(name))
        for (const QKeySequence &key : found->keys)
            keys << key.toString(QKeySequence::NativeText);
    // Native text gives the keys as the platform writes them.
    return keys;
}

// Qt passes in whatever object needs an interface; null leaves it to the other factories.
QAccessibleInterface *makeInterface(const QString &, QObject *object) {
    if (auto *list = qobject_cast<IndexWidgetList *>(object))
        return new ListAccessible(list);
    return nullptr;
}

} // namespace

IndexWidgetList::IndexWidgetList(QWidget *parent)
    : QListView(parent) {
    // The static makes the first list install the factory for the whole program; installing it per
    // list would be repeated work.
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

QList<IndexWidgetList::RowAction> IndexWidgetList::rowActions(const QModelIndex &) const {
    // With this empty list keyPressEvent passes the key on and runRowAction triggers nothing.
    return {};
}

void IndexWidgetList::triggerRowAction(const QModelIndex &, const QString &) {}

// Entry for callers that hold a name from an earlier query: the action runs if the row still
// offers it.
void IndexWidgetList::runRowAction(const QModelIndex &index, const QString &name) {
    if (!index.isValid())
        return;
    const QList<RowAction> offered = rowActions(index);
    if (std::ranges::find(offered, name, &RowAction::name) != offered.end())
        triggerRowAction(index, name);
}

void IndexWidgetList::keyPressEvent(QKeyEvent *event) {
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        // The keypad's Enter is Enter.
        const QKeySequence pressed(
            QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
        // Qt::Key_Return and Qt::Key_Enter remain different keys after the keypad flag is removed,
        // so an action meant for both must list both.
        for (const RowAction &offered : rowActions(current)) {
            if (offered.keys.contains(pressed)) {
                triggerRowAction(current, offered.name);
                event->accept();
                // Stops at the first match: a key shared by two actions runs the earlier one, and
                // the list view does not handle it as well.
                return;
            }
        }
    }
    // Keys that match no action, or come without a current row, keep their usual meaning, such as
    // moving through the list.
    QListView::keyPressEvent(event);
}

} // namespace tw
