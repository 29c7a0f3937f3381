/*
 * Holds a function back until its tag has been quiet for the given time. call() sets up a new
 * timer for each request, and fire() takes the entry out and hands the function to runJob, which
 * logs an exception instead of letting it out of the timer slot.
 */
#include "common/debouncer.h"

#include "base/process_wide.h"

#include "common/job_failure.h"

#include <QTimer>

namespace tw {

Debouncer::Debouncer(QObject *parent)
    : QObject(parent) {}

Debouncer::~Debouncer() = default; // the timers are children

void Debouncer::call(DebounceTag tag, std::function<void()> function,
                     std::chrono::milliseconds duration) {
    cancel(tag);
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // The timer goes along so that fire() can tell it from a later one under the same tag.
    connect(timer, &QTimer::timeout, this, [this, tag, timer] { fire(tag, timer); });
    m_pending.insert(tag, Pending{timer, std::move(function)});
    timer->start(duration);
}

void Debouncer::cancel(DebounceTag tag) {
    const auto it = m_pending.find(tag);
    if (it == m_pending.end())
        return;
    it->timer->stop();
    it->timer->deleteLater();
    m_pending.erase(it);
}

bool Debouncer::isPending(DebounceTag tag) const {
    return m_pending.contains(tag);
}

void Debouncer::fire(DebounceTag tag, QTimer *timer) {
    const auto it = m_pending.find(tag);
    if (it == m_pending.end() || it->timer != timer)
        return; // replaced or cancelled meanwhile
    // The entry goes before the function runs, so a failing or re-arming
    // function finds a clean map.
    std::function<void()> function = std::move(it->function);
    m_pending.erase(it);
    // Deletion waits for the event loop, as this runs inside the timer's own signal.
    timer->deleteLater();
    if (function)
        runJob(function, "debounced", enumName(tag));
}

Debouncer &debouncer() {
    return ProcessWide<Debouncer>::get();
}

} // namespace tw
