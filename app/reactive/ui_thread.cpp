/*
 * Answers the thread check by comparing the current thread with the application object's.
 */
#include "reactive/ui_thread.h"

#include <QCoreApplication>
#include <QThread>

namespace tw::reactive {

bool onUiThread() {
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace tw::reactive
