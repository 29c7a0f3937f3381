/*
 * Each step gets its own one-shot timer, which only schedules its deletion on firing, so the
 * running closure outlives the step.
 */
#include "pages/chat/webengine/later_turn.h"

#include <QTimer>

namespace tw {

void inLaterTurn(QObject *context, std::function<void()> step) {
    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, context, [timer, step = std::move(step)] {
        timer->deleteLater();
        step();
    });
    timer->start(0);
}

} // namespace tw
