#include "widgets/keyboard_focus.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace tw {

namespace {

constexpr const char *kMark = "twKeyboardFocus";

bool marked(const QWidget *widget) {
    return widget->property(kMark).toBool();
}

void repaint(QWidget *widget) {
    widget->update();
    // Item views paint their rows on the viewport.
    if (auto *view = qobject_cast<QAbstractItemView *>(widget))
        view->viewport()->update();
}

void mark(QWidget *widget, bool keyboard) {
    if (marked(widget) == keyboard)
        return;
    widget->setProperty(kMark, keyboard);
    repaint(widget);
}

bool movesFocus(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

class KeyboardFocusFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::FocusIn: {
            if (!watched->isWidgetType())
                break;
            auto *widget = static_cast<QWidget *>(watched);
            switch (static_cast<QFocusEvent *>(event)->reason()) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
                mark(widget, true);
                break;
            case Qt::MouseFocusReason:
                mark(widget, false);
                break;
            default:
                // Back from another window, a popup or a closed page: as it
                // was when the focus left.
                break;
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A click hides the ring of whatever holds the focus (the press
            // may land on a list's viewport while the list has the focus).
            if (QWidget *focus = QApplication::focusWidget())
                mark(focus, false);
            break;
        case QEvent::KeyPress:
            // Arrow keys move the current row of a list without moving the
            // focus: the row's ring shows from then on.
            if (watched == QApplication::focusWidget() &&
                movesFocus(static_cast<QKeyEvent *>(event)->key()))
                mark(static_cast<QWidget *>(watched), true);
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

bool showsKeyboardFocus(const QWidget *widget) {
    return widget && widget->hasFocus() && marked(widget);
}

void trackKeyboardFocus() {
    static QPointer<KeyboardFocusFilter> filter;
    if (!filter && qApp) {
        filter = new KeyboardFocusFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace tw
