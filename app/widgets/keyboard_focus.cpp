#include "widgets/keyboard_focus.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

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

// A key that is input of its own: not a modifier pressed alone, nor a
// command chord (Ctrl+C copies without moving anything).
bool isKeyboardUse(const QKeyEvent &key) {
    switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
        return false;
    default:
        break;
    }
    return !(key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

class KeyboardFocusFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::FocusOut: {
            // Qt moves the focus on from a control it hides or disables and
            // calls that a Tab; the FocusIn that follows must know.
            if (!watched->isWidgetType())
                break;
            const auto *widget = static_cast<QWidget *>(watched);
            m_leftByForce = !widget->isVisible() || !widget->isEnabled();
            break;
        }
        case QEvent::FocusIn: {
            if (!watched->isWidgetType())
                break;
            auto *widget = static_cast<QWidget *>(watched);
            const bool forced = std::exchange(m_leftByForce, false);
            switch (static_cast<QFocusEvent *>(event)->reason()) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
                mark(widget, forced ? m_keyboardInUse : true);
                break;
            case Qt::ShortcutFocusReason:
                mark(widget, true);
                break;
            case Qt::MouseFocusReason:
                mark(widget, false);
                break;
            case Qt::ActiveWindowFocusReason:
            case Qt::PopupFocusReason:
                // Back from another window or a popup: as it was when the
                // focus left.
                break;
            default:
                // Code moved it (a page opened, a route closed).
                mark(widget, m_keyboardInUse);
                break;
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            m_keyboardInUse = false;
            m_leftByForce = false;
            // A click hides the ring of whatever holds the focus (the press
            // may land on a list's viewport while the list has the focus).
            if (QWidget *focus = QApplication::focusWidget())
                mark(focus, false);
            break;
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (!isKeyboardUse(*key))
                break;
            m_keyboardInUse = true;
            m_leftByForce = false;
            // The key reaches the focused control (the arrow keys move a
            // list's current row): its focus shows from then on.
            if (watched == QApplication::focusWidget())
                mark(static_cast<QWidget *>(watched), true);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    // The last input was a key, not the pointer.
    bool m_keyboardInUse = false;
    bool m_leftByForce = false;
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
