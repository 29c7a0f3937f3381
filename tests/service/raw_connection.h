#pragma once

// A plain TCP connection to the service for tests that send what an HTTP
// client library would not: odd requests, half a request, nothing at all.

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace tw::service::test {

class RawConnection {
public:
    // Connects to 127.0.0.1:port. Reads give up after `readLimit` (a safety
    // net: the app itself gives the service 2 s).
    // `receiveBuffer` (bytes, 0: the system's) shrinks the connection's
    // receive window, so replies it does not read fill the service's side soon.
    // `beforeConnect`, when given, learns the local port the connection is
    // bound to before it connects, so a test's caller check can know the
    // connection from its first moment.
    explicit RawConnection(int port, std::chrono::milliseconds readLimit = std::chrono::seconds(2),
                           int receiveBuffer = 0,
                           const std::function<void(int)> &beforeConnect = {}) {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0)
            setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF,
                       reinterpret_cast<const char *>(&receiveBuffer), sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (beforeConnect) {
            socklen_t length = sizeof address;
            ::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address);
            ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
            beforeConnect(ntohs(address.sin_port));
        }
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        m_connected =
            ::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
#ifdef _WIN32
        const DWORD limit = DWORD(readLimit.count());
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char *>(&limit),
                   sizeof limit);
#else
        timeval limit{};
        limit.tv_sec = long(readLimit.count() / 1000);
        limit.tv_usec = long(readLimit.count() % 1000) * 1000;
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
#endif
    }
    ~RawConnection() {
#ifdef _WIN32
        closesocket(m_socket);
#else
        ::close(m_socket);
#endif
    }
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    bool connected() const {
        return m_connected;
    }

    // A send on a connection the service closed fails (no SIGPIPE).
    void send(const std::string &bytes) {
        ::send(m_socket, bytes.data(), static_cast<int>(bytes.size()), kNoSignal);
    }
    // Nothing more will be sent.
    void endSending() {
#ifdef _WIN32
        ::shutdown(m_socket, SD_SEND);
#else
        ::shutdown(m_socket, SHUT_WR);
#endif
    }
    // Everything until the service closes the connection (or the limit).
    std::string readAll() {
        std::string reply;
        char buffer[1024];
        int n;
        while ((n = static_cast<int>(::recv(m_socket, buffer, sizeof buffer, 0))) > 0)
            reply.append(buffer, std::size_t(n));
        return reply;
    }
    // Whatever one read gives ("" when the service closed, or at the limit).
    std::string readSome() {
        char buffer[4096];
        const int n = static_cast<int>(::recv(m_socket, buffer, sizeof buffer, 0));
        return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
    }
    // Sends `request` again and again without reading any reply, until the
    // service stops taking them (one send waits `patience` in vain) or
    // `limit` bytes went out. Returns the bytes sent.
    std::size_t sendUnread(const std::string &request, std::size_t limit,
                           std::chrono::milliseconds patience) {
#ifdef _WIN32
        const DWORD wait = DWORD(patience.count());
#else
        timeval wait{};
        wait.tv_sec = long(patience.count() / 1000);
        wait.tv_usec = long(patience.count() % 1000) * 1000;
#endif
        setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char *>(&wait),
                   sizeof wait);
        std::string batch;
        while (batch.size() < 16384)
            batch += request;
        std::size_t sent = 0;
        while (sent < limit) {
            const int n = static_cast<int>(
                ::send(m_socket, batch.data(), static_cast<int>(batch.size()), kNoSignal));
            if (n <= 0)
                break;
            sent += std::size_t(n);
        }
        return sent;
    }
    // True when the service has closed its end (a read ends without data).
    bool closedByService() {
        char byte;
        return ::recv(m_socket, &byte, 1, 0) == 0;
    }

private:
#ifdef MSG_NOSIGNAL
    static constexpr int kNoSignal = MSG_NOSIGNAL;
#else
    static constexpr int kNoSignal = 0;
#endif
#ifdef _WIN32
    SOCKET m_socket;
#else
    int m_socket;
#endif
    bool m_connected = false;
};

} // namespace tw::service::test
