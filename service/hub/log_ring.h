#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace tw::service {

// The newest lines of the engines' error output and the texts of failed start
// requests, oldest first. Every entry is stored with a line feed at its end.
class LogRing {
public:
    static constexpr size_t kDefaultCapacity = 100;

    explicit LogRing(size_t capacity = kDefaultCapacity);

    // Appends text plus a line feed; a full ring drops its oldest entry.
    void appendLine(const std::string &text);

    // The entries, oldest first, joined with one line feed between neighbours;
    // since each entry ends with its own line feed, neighbours are separated by
    // an empty line. An empty ring gives an empty text.
    std::string collect() const;

    size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries; // circular, fixed size
    size_t m_first = 0;
    size_t m_count = 0;
};

} // namespace tw::service
