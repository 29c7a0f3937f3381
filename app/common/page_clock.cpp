/*
 * Keeps pending actions in a map ordered by deadline and serves them from one single-shot timer,
 * armed for the earliest entry. schedule() enters each action in the queue and in an index by id;
 * the two must change together, and every change ends in rearm(). When the timer fires, runDue()
 * takes the due entries off the front and runs them. A countdown is a chain of one-second entries
 * sharing one id.
 */
#include "common/page_clock.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace tw {

PageClock::PageClock(QObject *parent)
    : QObject(parent)
    , m_started(new QElapsedTimer)
    , m_timer(new QTimer(this)) {
    m_started->start();
    m_timer->setSingleShot(true);
    // Coarse timers round to whole seconds past 20 s; the order of close
    // deadlines matters here.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &PageClock::runDue);
}

// Leaves both pointers null: rearm() then does nothing, so a subclass has to call runDue() itself.
PageClock::PageClock(Manual, QObject *parent)
    : QObject(parent) {}

PageClock::~PageClock() {
    delete m_started;
}

PageClock::Millis PageClock::elapsed() const {
    return Millis(m_started ? m_started->elapsed() : 0);
}

PageClock::Id PageClock::after(Millis delay, std::function<void()> action) {
    return schedule(++m_lastId, now() + std::max(delay, Millis(0)), std::move(action));
}

PageClock::Id PageClock::countdown(int seconds, std::function<void(int)> onTick) {
    const Id id = ++m_lastId;
    // The first tick runs before this returns, so `onTick` is called once before the caller has
    // the id.
    tick(id, std::max(seconds, 0), std::move(onTick));
    return id;
}

void PageClock::tick(Id id, int remaining, std::function<void(int)> onTick) {
    // The next tick is booked before this one runs, so `onTick` may cancel
    // its own countdown.
    if (remaining > 0) {
        schedule(id, now() + Millis(1000),
                 [this, id, remaining, onTick] { tick(id, remaining - 1, onTick); });
    }
    onTick(remaining);
}

PageClock::Id PageClock::schedule(Id id, Millis deadline, std::function<void()> action) {
    // The running order number keeps keys unique; two entries with equal deadlines would otherwise
    // collide in the map.
    const Key key{deadline, ++m_order};
    m_queue.emplace(key, std::make_pair(id, Entry{std::move(action)}));
    m_byId[id] = key;
    rearm();
    return id;
}

void PageClock::cancel(Id id) {
    const auto found = m_byId.find(id);
    if (found == m_byId.end())
        return;
    m_queue.erase(found->second);
    m_byId.erase(found);
    rearm();
}

void PageClock::cancelAll() {
    m_queue.clear();
    m_byId.clear();
    rearm();
}

bool PageClock::isPending(Id id) const {
    return m_byId.contains(id);
}

void PageClock::runDue() {
    while (!m_queue.empty() && m_queue.begin()->first.first <= now()) {
        auto first = m_queue.begin();
        const Id id = first->second.first;
        std::function<void()> action = std::move(first->second.second.action);
        m_queue.erase(first);
        // A countdown books its next tick under the same id while running.
        m_byId.erase(id);
        action();
    }
    rearm();
}

std::optional<PageClock::Millis> PageClock::nextDeadline() const {
    if (m_queue.empty())
        return std::nullopt;
    return m_queue.begin()->first.first;
}

void PageClock::rearm() {
    if (!m_timer)
        return;
    if (m_queue.empty()) {
        m_timer->stop();
        return;
    }
    const Millis wait = std::max(m_queue.begin()->first.first - now(), Millis(0));
    // The cap of 86,400,000 ms keeps the wait within an int. A longer delay wakes early, finds
    // nothing due and is armed again for the rest.
    m_timer->start(int(std::min<Millis::rep>(wait.count(), 24LL * 3600 * 1000)));
}

} // namespace tw
