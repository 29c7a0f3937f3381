#include "widgets/kit_accessibility.h"

#include "widgets/navigator.h"
#include "widgets/painted_button.h"
#include "widgets/scaffold.h"
#include "widgets/scroll_area_focus.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tw {

namespace {

constexpr const char *kReadAsRadio = "twReadAsRadio";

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
        return t == QAccessible::Name && own.isEmpty() ? borrowedName() : own;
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
    QString borrowedName() const override {
        Route *top = static_cast<Navigator *>(widget())->topRoute();
        QWidget *host = top ? top->host() : nullptr;
        // The page's name: on the host, or on the page it holds.
        QList<QWidget *> level;
        if (host)
            level.append(host);
        for (int depth = 0; depth < 3 && !level.isEmpty(); ++depth) {
            QList<QWidget *> next;
            for (QWidget *w : std::as_const(level)) {
                if (!w->accessibleName().isEmpty())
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
        if (!button()->isCheckable())
            return QAccessible::Button;
        const bool radio = button()->autoExclusive() || button()->property(kReadAsRadio).toBool();
        return radio ? QAccessible::RadioButton : QAccessible::CheckBox;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        if (button()->isCheckable()) {
            state.checkable = true;
            state.checked = button()->isChecked();
        }
        return state;
    }
    QString text(QAccessible::Text t) const override {
        const QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            return button()->text();
        return text;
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
};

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
    return nullptr;
}

} // namespace

void setReadAsRadio(QWidget *button, bool radio) {
    if (button)
        button->setProperty(kReadAsRadio, radio);
}

void installKitAccessibility() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(kitInterface);
}

} // namespace tw
