/*
 * Hides the differences between Winsock and POSIX sockets behind a few functions that report
 * results in one form. Listening and accepted sockets are made non-blocking, so a caller waits in
 * pollSockets() and then receives, sends or accepts until told that the call would block. Another
 * thread can end that wait through a Waker whose socket is among the polled entries. On Windows a
 * SocketLayer must exist before the first socket is made and outlive the last one.
 */
#include "hub/socket_io.h"

#include "hub/system_error_text.h"

#ifdef _WIN32
// winsock2 before windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tw::service::net {
namespace {

// Must be read straight after the failing call, since a later system call may overwrite the code.
int lastError() {
#ifdef _WIN32
    return WSAGetLastError();
#else
    return errno;
#endif
}

bool wouldBlock(int error) {
#ifdef _WIN32
    return error == WSAEWOULDBLOCK;
#else
    // POSIX allows the two codes to differ, so both are tested.
    return error == EAGAIN || error == EWOULDBLOCK;
#endif
}

bool interrupted(int error) {
#ifdef _WIN32
    return error == WSAEINTR;
#else
    return error == EINTR;
#endif
}

platform::Failure failureOf(int code) {
    return platform::Failure{code != 0 ? systemErrorText(code) : std::string("unknown error")};
}

void makeNonBlocking(Socket socket) {
#ifdef _WIN32
    u_long on = 1;
    ioctlsocket(socket, FIONBIO, &on);
#else
    // The current flags are read first so that setting O_NONBLOCK leaves the others as they were.
    fcntl(socket, F_SETFL, fcntl(socket, F_GETFL, 0) | O_NONBLOCK);
#endif
}

Socket newSocket(int type) {
#ifdef _WIN32
    // Never inherited: the engine's process gets only the handles it is given.
    return WSASocketW(AF_INET, type, 0, nullptr, 0,
                      WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
#else
    return ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
#endif
}

std::string addressText(const sockaddr_in &address) {
    // Starts zeroed, so a failed conversion gives an empty text.
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

} // namespace

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port and address go into the structure in network byte order. The cast keeps 16 bits, so the
    // port must lie between 0 and 65535.
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

SocketLayer::SocketLayer() {
#ifdef _WIN32
    WSADATA data;
    // Winsock counts these calls, and each successful one needs its own WSACleanup, which the
    // destructor makes.
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
}

SocketLayer::~SocketLayer() {
#ifdef _WIN32
    WSACleanup();
#endif
}

void closeSocket(Socket socket) {
    // Lets owners such as Waker close without first checking whether they hold a socket.
    if (socket == kNoSocket)
        return;
#ifdef _WIN32
    closesocket(socket);
#else
    ::close(socket);
#endif
}

platform::Result<Socket> listenOnLoopback(int port) {
    Socket listener = newSocket(SOCK_STREAM);
    if (listener == kNoSocket)
        return failureOf(lastError());
    int yes = 1;
#ifdef _WIN32
    // Nobody else may bind the same port while we listen.
    setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&yes),
               sizeof yes);
#else
    // Only lets a restarted service bind while old connections linger; unlike
    // SO_REUSEPORT it lets no second listener share the port.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
    const sockaddr_in address = loopback(port);
    if (::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listener, SOMAXCONN) != 0) {
        // Saved before closing, because closing the socket may change the last error.
        const int code = lastError();
        closeSocket(listener);
        return failureOf(code);
    }
    // Lets acceptNext() return at once when no connection is waiting.
    makeNonBlocking(listener);
    return listener;
}

// Tells which port the system chose after listening on port 0. A result of 0 means the query
// failed.
int localPort(Socket socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

Accepted acceptNext(Socket listener) {
    Accepted accepted;
    sockaddr_in remote{};
    socklen_t length = sizeof remote;
#ifdef _WIN32
    Socket socket = ::accept(listener, reinterpret_cast<sockaddr *>(&remote), &length);
    if (socket != kNoSocket)
        SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
#else
    Socket socket =
        ::accept4(listener, reinterpret_cast<sockaddr *>(&remote), &length, SOCK_CLOEXEC);
#endif
    // A failed accept looks the same to the caller as an empty queue.
    if (socket == kNoSocket)
        return accepted;
    // On Linux an accepted socket does not take over the listener's non-blocking mode, so it is
    // set here.
    makeNonBlocking(socket);
    sockaddr_in local{};
    // The accept call wrote to length, so it is set again for the next query.
    length = sizeof local;
    getsockname(socket, reinterpret_cast<sockaddr *>(&local), &length);
    accepted.socket = socket;
    accepted.remoteAddress = addressText(remote);
    accepted.remotePort = ntohs(remote.sin_port);
    accepted.localAddress = addressText(local);
    accepted.localPort = ntohs(local.sin_port);
    return accepted;
}

// Size must be above 0 and fit an int: a read of zero bytes would return 0 and be taken for the
// peer's end of the stream.
IoResult receiveSome(Socket socket, char *buffer, std::size_t size, std::size_t &received) {
    for (;;) {
        const auto n = ::recv(socket, buffer, static_cast<int>(size), 0);
        if (n > 0) {
            received = static_cast<std::size_t>(n);
            return IoResult::done;
        }
        if (n == 0)
            return IoResult::closed;
        const int error = lastError();
        if (interrupted(error))
            continue;
        return wouldBlock(error) ? IoResult::wouldBlock : IoResult::failed;
    }
}

// May take fewer bytes than offered; on done the caller goes on from data + sent.
IoResult sendSome(Socket socket, const char *data, std::size_t size, std::size_t &sent) {
#ifdef _WIN32
    const int flags = 0;
#else
    const int flags = MSG_NOSIGNAL; // a client that went away must not end the service
#endif
    for (;;) {
        const auto n = ::send(socket, data, static_cast<int>(size), flags);
        if (n >= 0) {
            sent = static_cast<std::size_t>(n);
            return IoResult::done;
        }
        const int error = lastError();
        if (interrupted(error))
            continue;
        return wouldBlock(error) ? IoResult::wouldBlock : IoResult::failed;
    }
}

// False also when the peer has closed and nothing is left to read, or when the query fails.
bool hasInputWaiting(Socket socket) {
#ifdef _WIN32
    u_long waiting = 0;
    return ioctlsocket(socket, FIONREAD, &waiting) == 0 && waiting > 0;
#else
    int waiting = 0;
    return ioctl(socket, FIONREAD, &waiting) == 0 && waiting > 0;
#endif
}

void shutdownSending(Socket socket) {
#ifdef _WIN32
    ::shutdown(socket, SD_SEND);
#else
    ::shutdown(socket, SHUT_WR);
#endif
}

int pollSockets(std::vector<PollEntry> &entries, int timeoutMs) {
#ifdef _WIN32
    return WSAPoll(entries.data(), static_cast<ULONG>(entries.size()), timeoutMs);
#else
    const int n = ::poll(entries.data(), entries.size(), timeoutMs);
    // A signal that interrupts the wait counts as no events, so 0 can come back before the timeout
    // has passed.
    return n < 0 && errno == EINTR ? 0 : n;
#endif
}

Waker::Waker() {
    m_socket = newSocket(SOCK_DGRAM);
    if (m_socket == kNoSocket)
        return;
    // Port 0 lets the system pick a free port; getsockname() then writes the chosen one into
    // address, and connecting to it makes the socket its own peer. From then on send() needs no
    // address, and datagrams from other senders are not delivered.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0 ||
        ::connect(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        closeSocket(m_socket);
        m_socket = kNoSocket;
        return;
    }
    // Without this drain() would block once the queue is empty, instead of ending its loop.
    makeNonBlocking(m_socket);
}

Waker::~Waker() {
    closeSocket(m_socket);
}

// The byte's value has no meaning. The result can be ignored when the queue is full, since the
// datagrams already waiting keep the socket readable.
void Waker::wake() {
    const char byte = 1;
    ::send(m_socket, &byte, 1, 0);
}

// Takes out all waiting datagrams, so several wakes count as one. Left undrained, the socket stays
// readable and the next poll returns at once. Drain before looking at the work a wake announces;
// otherwise a wake arriving in between is lost.
void Waker::drain() {
    char buffer[64];
    std::size_t received = 0;
    while (receiveSome(m_socket, buffer, sizeof buffer, received) == IoResult::done) {
    }
}

} // namespace tw::service::net
