#pragma once

// The stand-in's end of the loopback link: one TCP connection to the app,
// carrying one JSON text per line in each direction. Each line goes out in a
// write of its own (the benchmarks' echo baseline sends its lines the same
// way, so the two compare like with like).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

class Link {
public:
    Link() = default;
    ~Link();
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    // Connects to 127.0.0.1:<port>; false (with errno text in error()) on failure.
    bool connectTo(int port);
    // Takes over an already connected socket (the in-process library's pair).
    void adopt(int fd) { m_fd = fd; }
    // Writes the bytes as they are; false when the connection is gone.
    bool writeRaw(std::string_view bytes);
    // Waits up to `timeout` for input and appends the complete lines it brings
    // (without their "\n" or "\r\n") to `lines`. The views point into the
    // link's buffer and stay valid until the next call. False once the app
    // closed the connection.
    bool readLines(std::chrono::milliseconds timeout, std::vector<std::string_view> &lines);
    const std::string &error() const { return m_error; }

private:
    // Waits up to `timeout` and reads what came into the buffer's free end:
    // the bytes read, 0 once the app closed the connection, -1 when nothing
    // came in time (or the wait was interrupted), -2 on an error.
    long receive(std::chrono::milliseconds timeout);

    int m_fd = -1;
    // The bytes read: [m_start, m_end) are not handed out yet, and the lines
    // before m_scanned have been looked for already; the rest is free room.
    std::string m_buffer;
    size_t m_start = 0;
    size_t m_scanned = 0;
    size_t m_end = 0;
    // The receive time-out set on the socket, in milliseconds; -1: none yet.
    long long m_receiveTimeout = -1;
    // A socket handed over non-blocking is waited on with poll() instead.
    std::optional<bool> m_nonBlocking;
    std::string m_error;
};

} // namespace standin
