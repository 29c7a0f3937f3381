#include "application/exit_sequence.h"

#include "common/error_text.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace tw {

ExitSequence::ExitSequence(QList<Step> steps, std::function<void()> leave, QObject *parent)
    : QObject(parent)
    , m_steps(std::move(steps))
    , m_leave(std::move(leave))
    , m_watchdog(new QTimer(this)) {
    m_watchdog->setSingleShot(true);
    m_watchdog->setTimerType(Qt::PreciseTimer);
    m_watchdog->setInterval(kWatchdog);
    connect(m_watchdog, &QTimer::timeout, this, [this] {
        commonPrint().log(QStringLiteral("exit watchdog: leaving before the exit steps ended"));
        this->leave();
    });
}

ExitSequence::~ExitSequence() = default;

QCoro::Task<void> ExitSequence::run() {
    if (m_started)
        co_return;
    m_started = true;
    m_watchdog->start();
    QPointer<ExitSequence> self(this);
    for (const Step &step : m_steps) {
        try {
            QCoro::Task<void> running = step.run();
            co_await running;
        } catch (...) {
            // The step's name first: the error alone rarely tells which one.
            commonPrint().log(QStringLiteral("退出过程中发生错误: ") + step.name +
                              QStringLiteral(": ") + describeError(std::current_exception()));
        }
        if (!self || m_left)
            co_return;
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
    if (!m_left)
        loop.exec();
}

void ExitSequence::leave() {
    if (m_left)
        return;
    m_left = true;
    m_watchdog->stop();
    emit leftApp();
    if (m_leave)
        m_leave();
}

} // namespace tw
