#pragma once

// What every part of the controller shares: the objects it is built from,
// its clock and waits (ControllerTiming, which tests shorten), and its work
// nobody awaits. That work is counted, so a caller can tell when the
// controller has gone quiet.

#include "common/date_time.h"
#include "controller/controller_deps.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace tw {

class ControllerRuntime : public QObject {
    Q_OBJECT
public:
    ControllerRuntime(ControllerDeps deps, QObject *parent);

    const ControllerDeps &deps() const { return m_deps; }

    // ControllerTiming::now, else the system clock.
    DateTime now() const;
    // ControllerTiming::sleep, else an event-loop timer.
    [[nodiscard]] QCoro::Task<void> wait(std::chrono::milliseconds duration) const;

    // Starts work nobody awaits; a failure is logged with `what` and goes no
    // further. It counts as background work until it ends.
    void spawn(QCoro::Task<void> task, QString what);
    // Runs `function` after the current frame unless the controller is gone
    // by then; background work until it has run.
    void afterFrame(QString what, std::function<void()> function);
    // Spawned work and after-frame calls not yet ended (debounced calls wait
    // in the Debouncer, sends in the apply queue).
    int backgroundWork() const { return m_backgroundWork; }

private:
    [[nodiscard]] static QCoro::Task<void> counted(QPointer<ControllerRuntime> self,
                                                   QCoro::Task<void> task);

    ControllerDeps m_deps;
    int m_backgroundWork = 0;
};

} // namespace tw
