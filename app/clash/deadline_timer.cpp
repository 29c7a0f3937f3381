/*
 * Drives deadline wake-ups with a single-shot Qt timer: wakeAt() turns a steady-clock time into a
 * wait in milliseconds, and the timeout runs the handler held by the base class.
 */
#include "clash/deadline_timer.h"

#include <QTimer>

namespace tw {
namespace {

class EventLoopDeadlineTimer : public DeadlineTimer {
public:
    EventLoopDeadlineTimer() {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { fire(); });
    }

    TimePoint now() const override { return Clock::now(); }

    void wakeAt(TimePoint when) override {
        // Rounded up: a wake-up a little early would find nothing due.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(when - now());
        // A time already past gives a negative wait, raised to 0 here: the handler still runs from
        // the event loop, not inside this call.
        m_timer.start(std::max(wait, std::chrono::milliseconds(0)));
    }

    void cancel() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

} // namespace

std::unique_ptr<DeadlineTimer> makeEventLoopDeadlineTimer() {
    return std::make_unique<EventLoopDeadlineTimer>();
}

} // namespace tw
