/*
 * Answers how much room a page has. A registered window, watched through a function-local
 * QPointer, gives its size while it lives; once it is destroyed, or before one is set, the primary
 * screen answers instead.
 */
#include "ui_support/screen_size.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace tw {

namespace {
QPointer<QWidget> &mainWindowSlot() {
    static QPointer<QWidget> window;
    return window;
}
} // namespace

void setMainWindow(QWidget *window) {
    mainWindowSlot() = window;
}

QWidget *mainWindow() {
    return mainWindowSlot();
}

QSizeF getScreenSize() {
    if (QWidget *window = mainWindowSlot()) {
        // A main window's content is its central widget; otherwise the
        // whole client area.
        if (auto *main = qobject_cast<QMainWindow *>(window); main && main->centralWidget())
            return QSizeF(main->centralWidget()->size());
        return QSizeF(window->size());
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return QSizeF(screen->availableSize());
    // With no screen either, the default QSizeF is invalid (-1 by -1), not zero.
    return {};
}

} // namespace tw
