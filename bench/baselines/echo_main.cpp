// bench-echo: listens on 127.0.0.1 (a port the system picks), prints
// "port <n>" on standard output, takes one connection and sends every line
// it receives straight back, one write per line as the engine stand-in
// writes its replies. Ends when the connection closes, or after 30 s
// without one.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int fail(const char *what) {
    std::fprintf(stderr, "bench-echo: %s: %s\n", what, std::strerror(errno));
    return 1;
}

bool writeAll(int fd, const char *data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    if (server < 0)
        return fail("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (::bind(server, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(server, 1) != 0 ||
        ::getsockname(server, reinterpret_cast<sockaddr *>(&addr), &length) != 0)
        return fail("listen on 127.0.0.1");
    std::printf("port %d\n", ntohs(addr.sin_port));
    std::fflush(stdout);

    pollfd waiting{server, POLLIN, 0};
    if (::poll(&waiting, 1, 30000) <= 0) {
        std::fprintf(stderr, "bench-echo: nobody connected within 30 s\n");
        return 1;
    }
    const int peer = ::accept(server, nullptr, nullptr);
    if (peer < 0)
        return fail("accept");
    ::close(server);
    // The same socket setting as the engine stand-in's: lines go out at once.
    const int on = 1;
    ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    std::string pending;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::recv(peer, chunk, sizeof chunk, 0);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail("recv");
        }
        pending.append(chunk, static_cast<size_t>(n));
        size_t start = 0;
        for (size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
            if (!writeAll(peer, pending.data() + start, nl + 1 - start))
                return fail("send");
        }
        pending.erase(0, start);
    }
    ::close(peer);
    return 0;
}
