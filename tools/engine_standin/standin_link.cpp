#include "standin_link.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace standin {

Link::~Link() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool Link::connectTo(int port) {
    // Closed on exec, like any socket of a well-behaved program: the app accepts
    // no connection that may have come from another program.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        m_error = std::strerror(errno);
        return false;
    }
    // Replies go out as soon as they are written, as an engine's should.
    const int on = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return true;
}

bool Link::writeRaw(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = std::strerror(errno);
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

long Link::receive(std::chrono::milliseconds timeout) {
    if (!m_nonBlocking) {
        const int flags = ::fcntl(m_fd, F_GETFL);
        m_nonBlocking = flags >= 0 && (flags & O_NONBLOCK) != 0;
    }
    char *const into = m_buffer.data() + m_end;
    const size_t room = m_buffer.size() - m_end;
    ssize_t n = 0;
    // The kernel counts a receive time-out in its clock ticks, rounded up: a
    // short wait that must end on time (a late reply, a flood's next batch)
    // goes through poll(); a long one is asked a little shorter, so it never
    // ends later than asked (ending early only means waiting again).
    constexpr std::chrono::milliseconds kLongWait{50};
    constexpr std::chrono::milliseconds kTickMargin{10};
    if (timeout.count() <= 0) {
        n = ::recv(m_fd, into, room, MSG_DONTWAIT);
    } else if (*m_nonBlocking || timeout < kLongWait) {
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
        if (ready <= 0)
            return ready < 0 && errno != EINTR ? -2 : -1;
        n = ::recv(m_fd, into, room, MSG_DONTWAIT);
    } else {
        // One blocking receive that gives up after the time-out, as a bare
        // server waits, instead of a poll and then a read: half the system
        // calls and wake-ups a request. The wait rarely changes (the event
        // interval, while nothing else is due), so it is set again only when
        // it does.
        const long long limitMs = (timeout - kTickMargin).count();
        if (limitMs != m_receiveTimeout) {
            timeval limit{};
            limit.tv_sec = static_cast<time_t>(limitMs / 1000);
            limit.tv_usec = static_cast<suseconds_t>(limitMs % 1000 * 1000);
            if (::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) {
                m_error = std::strerror(errno);
                return -2;
            }
            m_receiveTimeout = limitMs;
        }
        n = ::recv(m_fd, into, room, 0);
    }
    if (n < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
            return -1;
        m_error = std::strerror(errno);
        return -2;
    }
    return static_cast<long>(n);
}

bool Link::readLines(std::chrono::milliseconds timeout, std::vector<std::string_view> &lines) {
    // The lines handed out last time are done with: a line not complete yet
    // moves to the front, and there is always a chunk's room behind it.
    if (m_start == m_end) {
        m_start = m_scanned = m_end = 0;
    } else if (m_start > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_start, m_end - m_start);
        m_scanned -= m_start;
        m_end -= m_start;
        m_start = 0;
    }
    constexpr size_t kChunk = 65536;
    if (m_buffer.size() - m_end < kChunk)
        m_buffer.resize(m_end + kChunk);
    const long n = receive(timeout);
    if (n == 0)
        return false;
    if (n == -1)
        return true;
    if (n < 0)
        return false;
    m_end += static_cast<size_t>(n);
    while (m_scanned < m_end) {
        const char *const begin = m_buffer.data();
        const void *found = std::memchr(begin + m_scanned, '\n', m_end - m_scanned);
        if (!found) {
            m_scanned = m_end;
            break;
        }
        const size_t nl = static_cast<size_t>(static_cast<const char *>(found) - begin);
        std::string_view line(begin + m_start, nl - m_start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        m_start = m_scanned = nl + 1;
    }
    return true;
}

} // namespace standin
