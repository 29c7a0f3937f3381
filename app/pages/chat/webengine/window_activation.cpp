#include "pages/chat/webengine/window_activation.h"

#include <QApplication>
#include <QPointer>
#include <QWebEngineView>

namespace tw {

namespace {

class WindowActivationKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::WinIdChange || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        // Replacing the native window took the activation away at once,
        // while the application, told by the window system only later,
        // still counts as active: that pair tells the replaced active window
        // from one made or changed while another window or program was.
        if (!window->isWindow() || window->windowType() != Qt::Window ||
            QApplication::activeWindow() ||
            QGuiApplication::applicationState() != Qt::ApplicationActive ||
            !window->findChild<QWebEngineView *>())
            return false;
        // Later: the new native window is shown only after this.
        QPointer<QWidget> target(window);
        QMetaObject::invokeMethod(
            this,
            [target] {
                if (target && target->isVisible() && !QApplication::activeWindow())
                    target->activateWindow();
            },
            Qt::QueuedConnection);
        return false;
    }
};

} // namespace

QObject *keepWebViewWindowsActive(QObject *owner) {
    auto *keeper = new WindowActivationKeeper(owner);
    qApp->installEventFilter(keeper);
    return keeper;
}

} // namespace tw
