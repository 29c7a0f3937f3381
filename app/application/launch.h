#pragma once

// The app's start-up up to its root object, in this order: the
// single-instance lock first (a second copy hands its app link to the
// running one and ends with 0, before it touches the system proxy or starts
// an engine), then a system proxy an earlier run left set is cleared, the
// engine link is preloaded (the engine starts), the stored settings are
// loaded, and the window and the root object are made and started. A step
// that fails ends the start-up there.

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tw {

struct LaunchSteps {
    std::function<bool()> acquireLock;
    // Given whether this copy holds the lock: the exit code when it must end.
    std::function<std::optional<int>(bool holdsLock)> handOver;
    std::function<QCoro::Task<void>()> clearLeftoverProxy;
    std::function<QCoro::Task<void>()> preloadEngine;
    // Loads the settings, makes the window and the root object and starts them.
    std::function<QCoro::Task<void>()> startApp;
};

// The lock and the hand-over run at once (they block at most their
// time-out, before any window exists); the rest is the returned task. Gives
// the exit code when this copy must end now.
std::optional<int> takeLockOrHandOver(const LaunchSteps &steps);
[[nodiscard]] QCoro::Task<void> launchAfterLock(LaunchSteps steps);

} // namespace tw
