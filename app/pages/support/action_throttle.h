#pragma once

// The support pages' limit on repeated panel actions: one accepted action per
// gap, measured on the page clock's monotonic time. The first action always
// passes; a refused one changes nothing.

#include <chrono>
#include <optional>

namespace tw::support {

class ActionThrottle {
public:
    using Millis = std::chrono::milliseconds;

    explicit ActionThrottle(Millis gap)
        : m_gap(gap) {}

    // True (and `now` noted) when no action was accepted less than the gap ago.
    bool tryAccept(Millis now) {
        if (m_last && now - *m_last < m_gap)
            return false;
        m_last = now;
        return true;
    }

private:
    Millis m_gap;
    std::optional<Millis> m_last;
};

} // namespace tw::support
