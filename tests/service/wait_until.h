#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace tw::service::test {

// Polls `done` every few milliseconds; false when it is still not true after
// `limit` (a safety net for a broken build, not a timing).
inline bool waitUntil(const std::function<bool()> &done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace tw::service::test
