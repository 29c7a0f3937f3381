#pragma once

// The few socket calls the helper service's HTTP server makes, alike on
// Windows (Winsock) and Linux: non-blocking TCP sockets on the IPv4 loopback
// address, poll(), and a waker that interrupts a poll from another thread.

#include "platform/result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#include <poll.h>
#endif

namespace tw::service::net {

#ifdef _WIN32
using Socket = SOCKET;
using PollEntry = WSAPOLLFD;
inline constexpr Socket kNoSocket = INVALID_SOCKET;
#else
using Socket = int;
using PollEntry = pollfd;
inline constexpr Socket kNoSocket = -1;
#endif

// Starts and ends the system's socket layer where one must (Windows).
class SocketLayer {
public:
    SocketLayer();
    ~SocketLayer();
    SocketLayer(const SocketLayer &) = delete;
    SocketLayer &operator=(const SocketLayer &) = delete;
};

void closeSocket(Socket socket);

// 127.0.0.1:port as the socket calls take it.
sockaddr_in loopback(int port);

// A non-blocking listener on 127.0.0.1:port (0: the system's choice), never
// inherited by child processes. Fails with the system's error text.
platform::Result<Socket> listenOnLoopback(int port);
int localPort(Socket socket);

struct Accepted {
    Socket socket = kNoSocket;
    std::string remoteAddress;
    int remotePort = 0;
    std::string localAddress;
    int localPort = 0;
};
// The next waiting connection, non-blocking; none (socket kNoSocket) when
// there is none.
Accepted acceptNext(Socket listener);

enum class IoResult { done, wouldBlock, closed, failed };
// Receives up to `size` bytes; `received` is set on done.
IoResult receiveSome(Socket socket, char *buffer, std::size_t size, std::size_t &received);
IoResult sendSome(Socket socket, const char *data, std::size_t size, std::size_t &sent);
// Ends the sending side (the reply is complete).
void shutdownSending(Socket socket);
// Whether received bytes wait to be read.
bool hasInputWaiting(Socket socket);

// Waits for events; the number of entries with events, or -1.
int pollSockets(std::vector<PollEntry> &entries, int timeoutMs);

// A datagram socket talking to itself: wake() makes it readable.
class Waker {
public:
    Waker();
    ~Waker();
    Waker(const Waker &) = delete;
    Waker &operator=(const Waker &) = delete;
    Socket socket() const { return m_socket; }
    void wake();
    void drain();

private:
    Socket m_socket = kNoSocket;
};

} // namespace tw::service::net
