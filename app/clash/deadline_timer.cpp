#include "clash/deadline_timer.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <optional>

namespace tw {
namespace {

// Under load a request is opened and answered every few microseconds, and
// with one in flight the last open request ends each time: starting and
// stopping the event loop's timer for each would cost more than the rest of
// the request's own work. So the timer is moved only when a wake-up must come
// earlier than the one it holds; one that comes too early finds the wanted
// time still ahead and waits again. A cancelled wake-up is dropped as soon as
// the event loop is about to wait, so an idle link still never wakes it.
class EventLoopDeadlineTimer : public DeadlineTimer {
public:
    EventLoopDeadlineTimer() {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { onTimeout(); });
        m_dispatcher = QAbstractEventDispatcher::instance(m_timer.thread());
        if (m_dispatcher)
            QObject::connect(m_dispatcher, &QAbstractEventDispatcher::aboutToBlock, &m_timer,
                             [this] { dropCancelled(); });
    }

    TimePoint now() const override { return Clock::now(); }

    void wakeAt(TimePoint when) override {
        m_wanted = when;
        if (m_timer.isActive() && m_target <= when)
            return;
        start(when);
    }

    void cancel() override {
        m_wanted.reset();
        if (!m_dispatcher)
            m_timer.stop();
    }

private:
    void start(TimePoint when) {
        // Rounded up: a wake-up a little early would find nothing due.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(when - now());
        m_target = when;
        m_timer.start(std::max(wait, std::chrono::milliseconds(0)));
    }

    void onTimeout() {
        if (!m_wanted)
            return;
        if (*m_wanted > now()) {
            start(*m_wanted);
            return;
        }
        m_wanted.reset();
        fire();
    }

    void dropCancelled() {
        if (!m_wanted && m_timer.isActive())
            m_timer.stop();
    }

    QTimer m_timer;
    // The dispatcher that says when the event loop is about to wait; none:
    // a cancelled wake-up is dropped at once.
    QPointer<QAbstractEventDispatcher> m_dispatcher;
    // The time asked for, none once cancelled or fired; and the time the
    // timer was started for, never later than the time asked for.
    std::optional<TimePoint> m_wanted;
    TimePoint m_target;
};

} // namespace

std::unique_ptr<DeadlineTimer> makeEventLoopDeadlineTimer() {
    return std::make_unique<EventLoopDeadlineTimer>();
}

} // namespace tw
