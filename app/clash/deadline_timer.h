#pragma once

// The clock and the one wake-up that drive the engine link's request
// deadlines. The app uses the event loop's precise timer; tests hand in a
// clock of their own and move it on, so the real time-outs (30, 60, 120 s)
// are tested without waiting.

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace tw {

class DeadlineTimer {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    virtual ~DeadlineTimer() = default;

    virtual TimePoint now() const = 0;
    // Calls the handler once, when `when` has come (at once when it has
    // already). A later call replaces the wake-up.
    virtual void wakeAt(TimePoint when) = 0;
    virtual void cancel() = 0;

    void setHandler(std::function<void()> handler) { m_handler = std::move(handler); }

protected:
    void fire() {
        if (m_handler)
            m_handler();
    }

private:
    std::function<void()> m_handler;
};

// The steady clock and a precise single-shot timer of the calling thread's
// event loop (coarse timers of 20 s and more would be rounded to seconds).
std::unique_ptr<DeadlineTimer> makeEventLoopDeadlineTimer();

} // namespace tw
