#include "controller/apply_queue.h"

#include "log/spawn_logged.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <stdexcept>
#include <utility>

namespace tw {

ApplyQueue::ApplyQueue(Runner runner, QObject *parent)
    : QObject(parent)
    , m_runner(std::move(runner)) {}

ApplyQueue::~ApplyQueue() {
    // Waiters are woken from the event loop, after this object is gone: they
    // find their owner missing and end.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    for (const std::shared_ptr<Run> &run : {m_current, m_next})
        if (run)
            QTimer::singleShot(0, app, [run] {
                run->done.completeError(std::make_exception_ptr(std::runtime_error(
                    "the engine configuration was not sent: the app is closing")));
            });
}

ApplyQueue::Job ApplyQueue::merged(const Job &a, const Job &b) {
    Job job;
    job.fullApply = a.fullApply || b.fullApply;
    job.isPatch = !job.fullApply && a.isPatch && b.isPatch;
    return job;
}

std::shared_ptr<ApplyQueue::Run> ApplyQueue::enqueue(Job job) {
    if (!m_current) {
        auto run = std::make_shared<Run>();
        run->job = job;
        m_current = run;
        // Runs on by itself; it ends every run it takes.
        spawnLogged(drive(run), QStringLiteral("applying the configuration"));
        return run;
    }
    if (m_next)
        m_next->job = merged(m_next->job, job);
    else {
        m_next = std::make_shared<Run>();
        m_next->job = job;
    }
    return m_next;
}

QCoro::Task<void> ApplyQueue::drive(std::shared_ptr<Run> run) {
    QPointer<ApplyQueue> self(this);
    while (run) {
        std::exception_ptr failure;
        try {
            QCoro::Task<void> work = m_runner(run->job);
            co_await work;
        } catch (...) {
            failure = std::current_exception();
        }
        std::shared_ptr<Run> finished = run;
        if (self) {
            ++m_finished;
            // The next run is taken before the waiters wake, so a request they
            // make joins a run that has not begun.
            run = std::exchange(m_next, nullptr);
            m_current = run;
        } else {
            run = nullptr;
        }
        if (failure)
            finished->done.completeError(failure);
        else
            finished->done.complete(true);
        if (!self)
            co_return;
    }
}

} // namespace tw
