#pragma once

// A page's clock: a monotonic "now" and the page's one-shot delays and
// second-by-second countdowns. Everything pending ends with the clock, so a
// page that owns one (as its QObject child) never sees a delay fire after it
// is gone. Delays fire in deadline order (equal deadlines in the order they
// were asked for) from one precise timer, so two delays 300 ms apart never
// swap. Tests use a clock whose time moves only when they advance it
// (tests/support/fake_page_clock.h).

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

class QElapsedTimer;
class QTimer;

namespace tw {

class PageClock : public QObject {
    Q_OBJECT
public:
    using Millis = std::chrono::milliseconds;
    // Names a pending delay or countdown; 0 names nothing.
    using Id = std::uint64_t;

    explicit PageClock(QObject *parent = nullptr);
    ~PageClock() override;

    // Monotonic time since the clock was made.
    Millis now() const { return elapsed(); }

    // Runs `action` once, `delay` from now (at once on the next pass when the
    // delay is zero or negative).
    Id after(Millis delay, std::function<void()> action);
    // Calls `onTick` with `seconds` now, then once a second with one less,
    // ending with 0.
    Id countdown(int seconds, std::function<void(int remaining)> onTick);

    // Drops a pending delay or countdown; nothing happens for a finished one.
    void cancel(Id id);
    void cancelAll();
    bool isPending(Id id) const;
    int pendingCount() const { return int(m_byId.size()); }

protected:
    // Made by a subclass that keeps its own time (the tests' fake).
    struct Manual {};
    PageClock(Manual, QObject *parent);

    virtual Millis elapsed() const;
    // Runs every entry that is due now, in deadline order; an entry that
    // asks for another one due now runs that too.
    void runDue();
    // The earliest pending deadline.
    std::optional<Millis> nextDeadline() const;

private:
    struct Entry {
        std::function<void()> action;
    };
    using Key = std::pair<Millis, std::uint64_t>; // deadline, order asked

    Id schedule(Id id, Millis deadline, std::function<void()> action);
    void tick(Id id, int remaining, std::function<void(int)> onTick);
    void rearm();

    QElapsedTimer *m_started = nullptr;
    QTimer *m_timer = nullptr;
    std::map<Key, std::pair<Id, Entry>> m_queue;
    std::map<Id, Key> m_byId;
    std::uint64_t m_order = 0;
    Id m_lastId = 0;
};

} // namespace tw
