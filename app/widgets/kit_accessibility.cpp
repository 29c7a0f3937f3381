#include "widgets/kit_accessibility.h"

#include "common/bidi_text.h"
#include "widgets/navigator.h"
#include "widgets/painted_button.h"
#include "widgets/scaffold.h"
#include "widgets/scroll_area_focus.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QTextEdit>

namespace tw {

namespace {

constexpr const char *kReadAsRadio = "twReadAsRadio";
constexpr const char *kChosen = "twChosen";

// What a reader says is what is shown: the direction isolates that keep a
// number or a name in one piece on screen are layout, not text.
QString readable(QAccessible::Text t, const QString &text) {
    const bool spoken =
        t == QAccessible::Name || t == QAccessible::Description || t == QAccessible::Help;
    return spoken ? withoutDirectionMarks(text) : text;
}

// The area whose viewport this is, when the viewport reads as the area: a
// multi-line field, or a page's plain scroll area. The viewport's focus is
// its area's, so a reader sees it focused too.
QAbstractScrollArea *areaReadForViewport(QWidget *viewport) {
    auto *area = qobject_cast<QAbstractScrollArea *>(viewport->parentWidget());
    if (!area || area->viewport() != viewport)
        return nullptr;
    if (!qobject_cast<QPlainTextEdit *>(area) && !qobject_cast<QTextEdit *>(area) &&
        !isPlainScrollArea(area))
        return nullptr;
    return area;
}

// An unnamed widget that holds (or shares) the keyboard on behalf of
// something named: it reads that name, asked each time, so a language switch
// renames it too.
class BorrowedNameAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QString text(QAccessible::Text t) const override {
        const QString own = QAccessibleWidget::text(t);
        return readable(t, t == QAccessible::Name && own.isEmpty() ? borrowedName() : own);
    }

protected:
    virtual QString borrowedName() const = 0;
};

class ViewportAccessible : public BorrowedNameAccessible {
public:
    explicit ViewportAccessible(QWidget *viewport)
        : BorrowedNameAccessible(viewport) {}

protected:
    QString borrowedName() const override {
        if (QAbstractScrollArea *area = areaReadForViewport(widget()))
            if (QAccessibleInterface *named = QAccessible::queryAccessibleInterface(area))
                return named->text(QAccessible::Name);
        return {};
    }
};

// A page's scroll area holds the keyboard on its own when it shows text
// without controls: it reads as its page (or dialog).
class PageScrollAccessible : public BorrowedNameAccessible {
public:
    explicit PageScrollAccessible(QWidget *area)
        : BorrowedNameAccessible(area, QAccessible::Client) {}

protected:
    QString borrowedName() const override {
        for (QWidget *w = widget()->parentWidget(); w; w = w->parentWidget()) {
            if (!w->accessibleName().isEmpty())
                return w->accessibleName();
            // A pushed page is named by its frame's title.
            if (auto *frame = qobject_cast<CommonScaffold *>(w); frame && !frame->title().isEmpty())
                return frame->title();
            if (w->isWindow())
                return w->windowTitle();
        }
        return {};
    }
};

// The navigator holds the keyboard while a route slides in and on a page with
// no control of its own: it reads as the page on top.
class NavigatorAccessible : public BorrowedNameAccessible {
public:
    explicit NavigatorAccessible(Navigator *navigator)
        : BorrowedNameAccessible(navigator, QAccessible::Client) {}

protected:
    // The name of the top route that has one: a side sheet or a dialog with
    // no name of its own leaves the page beneath it named.
    QString borrowedName() const override {
        const QList<Route *> routes = static_cast<Navigator *>(widget())->routes();
        for (auto route = routes.crbegin(); route != routes.crend(); ++route) {
            const QString name = routeName(*route);
            if (!name.isEmpty())
                return name;
        }
        return {};
    }

private:
    // The page's name: on the host, or on the page it holds (a sheet's page
    // sits a few frames down). Only what shows counts (a page left beneath
    // keeps its hidden loading face named), and a control's name is no
    // page's (a sheet's Close button).
    static QString routeName(const Route *route) {
        QList<QWidget *> level;
        if (QWidget *host = route->host(); host && !host->isHidden())
            level.append(host);
        for (int depth = 0; depth < 6 && !level.isEmpty(); ++depth) {
            QList<QWidget *> next;
            for (QWidget *w : std::as_const(level)) {
                if (w->isHidden())
                    continue;
                if (!w->accessibleName().isEmpty() && w->focusPolicy() == Qt::NoFocus)
                    return w->accessibleName();
                next += w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
            }
            level = next;
        }
        return {};
    }
};

// Read each time it is asked: a row turns into a switch row (or back) after
// its interface was made.
class PaintedButtonAccessible : public QAccessibleWidget {
public:
    explicit PaintedButtonAccessible(PaintedButton *button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::Role role() const override {
        if (isChoice())
            return QAccessible::RadioButton;
        if (!button()->isCheckable())
            return QAccessible::Button;
        const bool radio = button()->autoExclusive() || button()->property(kReadAsRadio).toBool();
        return radio ? QAccessible::RadioButton : QAccessible::CheckBox;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        if (isChoice()) {
            state.checkable = true;
            state.checked = button()->property(kChosen).toBool();
        } else if (button()->isCheckable()) {
            state.checkable = true;
            state.checked = button()->isChecked();
        }
        return state;
    }
    QString text(QAccessible::Text t) const override {
        const QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            return readable(t, button()->text());
        return readable(t, text);
    }
    QStringList actionNames() const override {
        return QStringList{button()->isCheckable() ? toggleAction() : pressAction()} +
               QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override {
        if (name == toggleAction() || name == pressAction()) {
            if (button()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    PaintedButton *button() const { return static_cast<PaintedButton *>(widget()); }
    bool isChoice() const { return button()->property(kChosen).isValid(); }
};

// Every other widget keeps the interface Qt makes for it (roles, states,
// actions, tables), read through this one so that its name, description and
// help reach a reader without direction marks, whichever way they were set: a
// label's or a button's text, or a name given in code. The inner interface is
// made by asking Qt again while this factory steps aside for the object; the
// outer one then takes the object's place, so every query, parent and child
// included, finds it.
class ReadableAccessible : public QAccessibleInterface {
public:
    explicit ReadableAccessible(QAccessibleInterface *inner)
        : m_inner(inner)
        , m_innerId(QAccessible::uniqueId(inner))
        , m_object(inner->object()) {}
    ~ReadableAccessible() override {
        if (live())
            QAccessible::deleteAccessibleInterface(m_innerId);
    }
    ReadableAccessible(const ReadableAccessible &) = delete;
    ReadableAccessible &operator=(const ReadableAccessible &) = delete;

    bool isValid() const override { return live() && m_inner->isValid(); }
    // Asked by the cache as it deletes this one, maybe after the inner one.
    QObject *object() const override { return m_object; }
    QWindow *window() const override { return live() ? m_inner->window() : nullptr; }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        return live() ? m_inner->relations(match)
                      : QList<QPair<QAccessibleInterface *, QAccessible::Relation>>();
    }
    QAccessibleInterface *focusChild() const override {
        return live() ? m_inner->focusChild() : nullptr;
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        return live() ? m_inner->childAt(x, y) : nullptr;
    }
    QAccessibleInterface *parent() const override { return live() ? m_inner->parent() : nullptr; }
    QAccessibleInterface *child(int index) const override {
        return live() ? m_inner->child(index) : nullptr;
    }
    int childCount() const override { return live() ? m_inner->childCount() : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return live() ? m_inner->indexOfChild(child) : -1;
    }
    QString text(QAccessible::Text t) const override {
        return live() ? readable(t, m_inner->text(t)) : QString();
    }
    void setText(QAccessible::Text t, const QString &text) override {
        if (live())
            m_inner->setText(t, text);
    }
    QRect rect() const override { return live() ? m_inner->rect() : QRect(); }
    QAccessible::Role role() const override {
        return live() ? m_inner->role() : QAccessible::NoRole;
    }
    QAccessible::State state() const override {
        if (live())
            return m_inner->state();
        QAccessible::State gone;
        gone.invalid = true;
        return gone;
    }
    QColor foregroundColor() const override {
        return live() ? m_inner->foregroundColor() : QColor();
    }
    QColor backgroundColor() const override {
        return live() ? m_inner->backgroundColor() : QColor();
    }
    void *interface_cast(QAccessible::InterfaceType type) override {
        return live() ? m_inner->interface_cast(type) : nullptr;
    }
    void virtual_hook(int id, void *data) override {
        if (live())
            m_inner->virtual_hook(id, data);
    }

private:
    // The inner interface while Qt's cache still holds it: the cache deletes
    // its interfaces in no set order when the application ends.
    QAccessibleInterface *live() const {
        return QAccessible::accessibleInterface(m_innerId) == m_inner ? m_inner : nullptr;
    }

    QAccessibleInterface *m_inner;
    QAccessible::Id m_innerId;
    QPointer<QObject> m_object;
};

// The objects whose inner interface is being made: the factory steps aside.
QSet<QObject *> &objectsBeingWrapped() {
    static QSet<QObject *> objects;
    return objects;
}

QAccessibleInterface *readableInterface(QWidget *widget) {
    if (objectsBeingWrapped().contains(widget))
        return nullptr;
    objectsBeingWrapped().insert(widget);
    QAccessibleInterface *inner = QAccessible::queryAccessibleInterface(widget);
    objectsBeingWrapped().remove(widget);
    return inner ? new ReadableAccessible(inner) : nullptr;
}

QAccessibleInterface *kitInterface(const QString &, QObject *object) {
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (areaReadForViewport(widget))
        return new ViewportAccessible(widget);
    if (auto *button = qobject_cast<PaintedButton *>(widget))
        return new PaintedButtonAccessible(button);
    if (isPlainScrollArea(widget))
        return new PageScrollAccessible(widget);
    if (auto *navigator = qobject_cast<Navigator *>(widget))
        return new NavigatorAccessible(navigator);
    return readableInterface(widget);
}

} // namespace

void setReadAsRadio(QWidget *button, bool radio) {
    if (button)
        button->setProperty(kReadAsRadio, radio);
}

void setReadAsChoice(QWidget *button, bool chosen) {
    if (button)
        button->setProperty(kChosen, chosen);
}

void installKitAccessibility() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(kitInterface);
}

} // namespace tw
