#pragma once

// Collects the ids a hot-key back end reports from its own thread; a test
// waits for the next one with a deadline (the key travels through the
// system, so there is nothing to drive by hand).

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tw::test {

class HotKeyRecorder {
public:
    void record(const std::string &id) {
        std::lock_guard lock(m_mutex);
        m_ids.push_back(id);
        m_changed.notify_all();
    }

    std::optional<std::string> waitForPress(std::size_t index) {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, std::chrono::seconds(10),
                                [&] { return m_ids.size() > index; }))
            return std::nullopt;
        return m_ids[index];
    }

    std::size_t count() {
        std::lock_guard lock(m_mutex);
        return m_ids.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_ids;
};

} // namespace tw::test
