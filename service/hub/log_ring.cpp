/*
 * Keeps a bounded history in a circular vector guarded by one mutex, so threads may append and
 * collect at the same time.
 */
#include "hub/log_ring.h"

namespace tw::service {

// At least one slot, since the index arithmetic divides by the vector's size.
LogRing::LogRing(size_t capacity)
    : m_entries(capacity == 0 ? 1 : capacity) {}

void LogRing::appendLine(const std::string &text) {
    std::string entry;
    entry.reserve(text.size() + 1);
    entry.append(text);
    entry.push_back('\n');

    std::lock_guard lock(m_mutex);
    if (m_count == m_entries.size()) {
        // With three full slots and m_first 0, slot 0 is overwritten and m_first becomes 1, so the
        // order is then 1, 2, 0.
        m_entries[m_first] = std::move(entry);
        m_first = (m_first + 1) % m_entries.size();
    } else {
        m_entries[(m_first + m_count) % m_entries.size()] = std::move(entry);
        ++m_count;
    }
}

std::string LogRing::collect() const {
    std::lock_guard lock(m_mutex);
    std::string out;
    for (size_t i = 0; i < m_count; ++i) {
        if (i > 0)
            out.push_back('\n');
        out.append(m_entries[(m_first + i) % m_entries.size()]);
    }
    return out;
}

size_t LogRing::size() const {
    std::lock_guard lock(m_mutex);
    return m_count;
}

} // namespace tw::service
