/*
 * Puts the start-up steps, given as callables, in their fixed order; each task is awaited before
 * the next is asked for, so an exception skips the later ones.
 */
#include "application/launch.h"

namespace tw {

std::optional<int> takeLockOrHandOver(const LaunchSteps &steps) {
    const bool holdsLock = steps.acquireLock();
    return steps.handOver(holdsLock);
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
