#include "standin_link.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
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

bool Link::readLines(std::chrono::milliseconds timeout, std::vector<std::string_view> &lines) {
    // The lines handed out last time are done with.
    m_buffer.erase(0, m_consumed);
    m_consumed = 0;
    pollfd p{m_fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
    if (ready < 0)
        return errno == EINTR;
    if (ready == 0)
        return true;
    char chunk[65536];
    const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
    if (n == 0)
        return false;
    if (n < 0) {
        if (errno == EINTR || errno == EAGAIN)
            return true;
        m_error = std::strerror(errno);
        return false;
    }
    m_buffer.append(chunk, static_cast<size_t>(n));
    for (size_t nl; (nl = m_buffer.find('\n', m_consumed)) != std::string::npos;) {
        std::string_view line(m_buffer.data() + m_consumed, nl - m_consumed);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        m_consumed = nl + 1;
    }
    return true;
}

} // namespace standin
