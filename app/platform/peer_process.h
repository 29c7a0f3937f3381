#pragma once

// Which process is on the other end of a loopback TCP connection. The app asks
// it of the engine's connection, the helper service of each caller: both only
// talk to a program they trust, and on the loopback address the operating
// system's table of connections is the only witness of who connected.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw::platform {

using ProcessId = std::uint32_t;

// One end of an IPv4 TCP connection: dotted address and port.
struct TcpEndpoint {
    std::string address;
    std::uint16_t port = 0;
};

// A process that holds the client's end of a connection.
struct ConnectionHolder {
    ProcessId pid = 0;
    std::string imagePath; // "" when the executable cannot be read
    // The handle carries no close-on-exec mark: it may have been created by
    // another program and kept across an exec that turned this process into
    // the program it runs now. Always false on Windows, where a process never
    // changes its program.
    bool keptAcrossExec = false;
};

// Every process that holds the client's socket of the connection from
// `client` to `server`, as the server sees it. Linux: each process whose
// descriptors include the socket (threads that unshared their descriptor
// table are not searched). Windows: the process the TCP table names as the
// socket's owner, which is the process that created it. None when the
// connection is not in the system's table.
std::optional<std::vector<ConnectionHolder>> connectionHolders(const TcpEndpoint &client,
                                                               const TcpEndpoint &server);

// A connection between two loopback endpoints, as the server sees it.
struct TcpConnection {
    TcpEndpoint client;
    TcpEndpoint server;
};

// connectionHolders() of several connections, one answer per connection in
// their order. The system's tables are read once for all of them, so asking
// about many connections costs little more than asking about one.
std::vector<std::optional<std::vector<ConnectionHolder>>>
connectionHoldersOfEach(const std::vector<TcpConnection> &connections);

// Whether process `pid` holds the client's socket; looks at that one process
// only, so it is much cheaper than connectionHolders().
bool processHoldsConnection(ProcessId pid, const TcpEndpoint &client, const TcpEndpoint &server);

// True when the connection was found, and every process holding its client
// end runs `executable` and opened the socket as that program. A connection
// made by another program and handed over through a fork and an exec of
// `executable` does not pass.
bool heldOnlyByExecutable(const std::optional<std::vector<ConnectionHolder>> &holders,
                          const std::string &executable);

// The full path of a process's executable (UTF-8), none when it can't be read.
std::optional<std::string> processImagePath(ProcessId pid);

// Whether two paths name the same file: both made absolute and, where the
// file exists, resolved; compared without regard to letter case on Windows.
bool sameExecutablePath(const std::string &a, const std::string &b);

} // namespace tw::platform
