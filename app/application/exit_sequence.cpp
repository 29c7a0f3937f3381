#include "application/exit_sequence.h"

#include "common/error_text.h"
#include "log/common_print.h"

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
            commonPrint().log(QStringLiteral("退出过程中发生错误: ") +
                              describeError(std::current_exception()));
        }
        if (!self || m_left)
            co_return;
    }
    leave();
}

void ExitSequence::leave() {
    if (m_left)
        return;
    m_left = true;
    m_watchdog->stop();
    if (m_leave)
        m_leave();
}

} // namespace tw
