#pragma once

// What a connection has sent and the server has not yet taken. Requests are
// taken from the front; the taken bytes are dropped only once they are half
// of the buffer, so a client that sends many requests at once does not make
// each one cost a copy of everything behind it.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace tw::service {

class InputBuffer {
public:
    std::string_view view() const { return std::string_view(m_bytes).substr(m_start); }
    std::size_t size() const { return m_bytes.size() - m_start; }
    bool empty() const { return size() == 0; }

    void append(const char *data, std::size_t size) {
        if (m_start > 0 && m_start >= m_bytes.size() / 2) {
            m_bytes.erase(0, m_start);
            m_start = 0;
        }
        m_bytes.append(data, size);
    }
    // The first `count` bytes, taken out.
    std::string take(std::size_t count) {
        std::string taken(view().substr(0, count));
        drop(count);
        return taken;
    }
    void drop(std::size_t count) {
        m_start += std::min(count, size());
        if (m_start == m_bytes.size())
            clear();
    }
    void clear() {
        m_bytes.clear();
        m_start = 0;
    }

private:
    std::string m_bytes;
    std::size_t m_start = 0;
};

} // namespace tw::service
