#include "application/launch.h"

#include <utility>

namespace tw {

std::optional<int> takeLockOrHandOver(const LaunchSteps &steps) {
    const bool holdsLock = steps.acquireLock();
    return steps.handOver(holdsLock);
}

void PendingLeave::request(int signalNumber) {
    if (m_leave)
        m_leave(signalNumber);
    else if (m_waiting == 0)
        m_waiting = signalNumber;
}

bool PendingLeave::arm(std::function<void(int signalNumber)> leave) {
    m_leave = std::move(leave);
    if (m_waiting == 0 || !m_leave)
        return false;
    m_leave(std::exchange(m_waiting, 0));
    return true;
}

[[nodiscard]] QCoro::Task<void> launchAfterLock(LaunchSteps steps) {
    QCoro::Task<void> clearing = steps.clearLeftoverProxy();
    co_await clearing;
    QCoro::Task<void> preloading = steps.preloadEngine();
    co_await preloading;
    QCoro::Task<void> starting = steps.startApp();
    co_await starting;
}

} // namespace tw
