#pragma once

// Whether the chat pages' web engine can run here: its plugin loads, the
// engine's helper program exists (without it the engine ends the process)
// and a hidden page loads "about:blank"; a failure, a crash of the helper or
// 10 s without an answer count as "no". The answer is kept for the process
// until the runtime prompt's re-check clears it. Tests inject the probe.

#include <QCoro/QCoroTask>

#include <functional>

namespace tw {

class WebRuntimeCheck {
public:
    using Probe = std::function<QCoro::Task<bool>()>;
    static constexpr int kProbeLimitMs = 10000;

    [[nodiscard]] static QCoro::Task<bool> isAvailable();
    static void clear();
    // A null probe restores the real one.
    static void setProbe(Probe probe);

    // The real probe.
    [[nodiscard]] static QCoro::Task<bool> probeEngine();
};

} // namespace tw
