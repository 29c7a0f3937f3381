#pragma once

// The stand-in's end of the loopback link: one TCP connection to the app,
// carrying one JSON text per line in each direction.

#include <chrono>
#include <optional>
#include <string>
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
    bool writeRaw(const std::string &bytes);
    // Waits up to `timeout` for input and appends complete lines (without their
    // "\n") to `lines`. False once the app closed the connection.
    bool readLines(std::chrono::milliseconds timeout, std::vector<std::string> &lines);
    const std::string &error() const { return m_error; }

private:
    int m_fd = -1;
    std::string m_buffer;
    std::string m_error;
};

} // namespace standin
