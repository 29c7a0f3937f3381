/*
 * Works through a list of leaving steps and then calls the function that ends the app. Each step
 * races its budget through a shared Completer: the step's end or the deadline, whichever comes
 * first, lets the loop go on, while a late step keeps running by itself. A second deadline spans
 * the whole run and goes straight to leave(), where m_left lets only the first call through.
 */
#include "application/exit_sequence.h"

#include "common/completer.h"
#include "common/error_text.h"
#include "common/page_clock.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"

#include <QEventLoop>
#include <QPointer>

namespace tw {

namespace {

// Runs one step to its end however it ends (a failure is logged with the
// step's name: the error alone rarely tells which one), then says so.
[[nodiscard]] QCoro::Task<void> runToEnd(ExitSequence::Step step, Completer<bool> ended) {
    // The step is a copy in this coroutine's frame, so its callable and captures stay alive when
    // it runs past its budget or the ExitSequence is gone.
    try {
        QCoro::Task<void> running = step.run();
        co_await running;
    } catch (...) {
        commonPrint().log(QStringLiteral("退出过程中发生错误: ") + step.name +
                          QStringLiteral(": ") + describeError(std::current_exception()));
    }
    ended.complete(true);
}

} // namespace

ExitSequence::ExitSequence(QList<Step> steps, std::function<void()> leave, PageClock *clock,
                           QObject *parent)
    : QObject(parent)
    , m_steps(std::move(steps))
    , m_leave(std::move(leave))
    , m_clock(clock ? clock : new PageClock(this)) {}

ExitSequence::~ExitSequence() {
    cancelDeadlines();
}

void ExitSequence::cancelDeadlines() {
    if (!m_clock)
        return;
    m_clock->cancel(m_boundId);
    m_clock->cancel(m_budgetId);
    m_boundId = m_budgetId = 0;
}

QCoro::Task<void> ExitSequence::run() {
    if (m_started)
        co_return;
    m_started = true;
    m_boundId = m_clock->after(kBound, [this] {
        commonPrint().log(QStringLiteral("exit watchdog: leaving after %1 ms, before \"%2\" ended")
                              .arg(kBound.count())
                              .arg(m_current));
        leave();
    });
    QPointer<ExitSequence> self(this);
    for (const Step &step : m_steps) {
        m_current = step.name;
        Completer<bool> ended;
        // The budget's deadline completes the wait too, with false.
        m_budgetId = m_clock->after(step.budget, [ended]() mutable { ended.complete(false); });
        spawnLogged(runToEnd(step, ended), QStringLiteral("the exit step ") + step.name);
        QCoro::Task<bool> waiting = ended.future();
        const bool inTime = co_await waiting;
        // The object may have been destroyed during the wait, so self is tested before any member.
        // m_left is true when the bound fired meanwhile; the remaining steps are then not started.
        if (!self || m_left)
            co_return;
        m_clock->cancel(m_budgetId);
        m_budgetId = 0;
        if (!inTime)
            commonPrint().log(QStringLiteral("exit step \"%1\" ran out of its %2 ms; going on")
                                  .arg(step.name)
                                  .arg(step.budget.count()));
    }
    leave();
}

void ExitSequence::runAndWait() {
    if (m_left)
        return;
    QEventLoop loop;
    connect(this, &ExitSequence::leftApp, &loop, &QEventLoop::quit);
    if (!m_started)
        spawnLogged(run(), QStringLiteral("leaving"));
    // The run can reach leftApp inside spawnLogged, and a quit() before exec() has no effect, so
    // m_left is tested again before the loop is entered.
    if (!m_left)
        loop.exec();
}

void ExitSequence::leave() {
    if (m_left)
        return;
    m_left = true;
    cancelDeadlines();
    emit leftApp();
    if (m_leave)
        m_leave();
}

} // namespace tw
