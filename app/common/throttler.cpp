#include "common/throttler.h"

#include "base/process_wide.h"

#include "common/job_failure.h"

#include <QTimer>

namespace tw {

Throttler::Throttler(QObject *parent)
    : QObject(parent) {}

Throttler::~Throttler() = default; // the timers are children

bool Throttler::call(const QString &key, std::function<void()> function,
                     std::chrono::milliseconds duration) {
    if (m_windows.contains(key))
        return true;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, key, timer, function = std::move(function)] {
        // The window closes before the function runs, so a failing function
        // never leaves the key stuck.
        m_windows.remove(key);
        timer->deleteLater();
        if (function)
            runJob(function, "throttled", key);
    });
    m_windows.insert(key, timer);
    timer->start(duration);
    return false;
}

bool Throttler::isOpen(const QString &key) const {
    return m_windows.contains(key);
}

Throttler &throttler() {
    return ProcessWide<Throttler>::get();
}

} // namespace tw
