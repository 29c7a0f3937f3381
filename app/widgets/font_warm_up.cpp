/*
 * Queues one job on the global thread pool and returns without waiting for it.
 */
#include "widgets/font_warm_up.h"

#include "widgets/icons.h"

#include <QFontDatabase>
#include <QThreadPool>

namespace tw {

void prepareFontsOffThread() {
    QThreadPool::globalInstance()->start([] {
        QFontDatabase::families();
        registerIconFace();
    });
}

} // namespace tw
