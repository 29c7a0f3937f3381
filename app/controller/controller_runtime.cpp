/*
 * Takes the time and the pauses from the injected hooks when these are set, else from the system,
 * and keeps the count of unawaited work. spawn raises the count and counted lowers it when the
 * task ends; afterFrame does both itself. Failures of either kind end in the log.
 */
#include "controller/controller_runtime.h"

#include "log/spawn_logged.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace tw {

ControllerRuntime::ControllerRuntime(ControllerDeps deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps)) {}

DateTime ControllerRuntime::now() const {
    return m_deps.timing.now ? m_deps.timing.now() : DateTime::now();
}

QCoro::Task<void> ControllerRuntime::wait(std::chrono::milliseconds duration) const {
    if (m_deps.timing.sleep) {
        QCoro::Task<void> pause = m_deps.timing.sleep(duration);
        co_await pause;
    } else {
        QCoro::Task<void> pause = QCoro::sleepFor(duration);
        co_await pause;
    }
}

// Static and holding a QPointer because the task may outlast the runtime. The failure is rethrown
// only after the count is lowered.
QCoro::Task<void> ControllerRuntime::counted(QPointer<ControllerRuntime> self,
                                             QCoro::Task<void> task) {
    std::exception_ptr failure;
    try {
        co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        --self->m_backgroundWork;
    if (failure)
        std::rethrow_exception(failure);
}

void ControllerRuntime::spawn(QCoro::Task<void> task, QString what) {
    // Raised first: a QCoro task starts at once and may end before spawnLogged returns.
    ++m_backgroundWork;
    spawnLogged(counted(QPointer<ControllerRuntime>(this), std::move(task)), std::move(what));
}

void ControllerRuntime::afterFrame(QString what, std::function<void()> function) {
    ++m_backgroundWork;
    QTimer::singleShot(0, this, [this, what = std::move(what), function = std::move(function)] {
        // Lowered before the call, so `function` does not count itself in backgroundWork.
        --m_backgroundWork;
        try {
            function();
        } catch (...) {
            logDropped(what, std::current_exception());
        }
    });
}

} // namespace tw
