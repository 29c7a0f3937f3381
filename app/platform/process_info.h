#pragma once

// Questions about processes that the app asks the operating system: its own
// id and session, the executable of a process, and which process owns the
// other end of a loopback TCP connection.

#include <cstdint>
#include <optional>
#include <string>

namespace tw::platform {

using ProcessId = std::uint32_t;

ProcessId currentProcessId();

// The session a process belongs to: the terminal-services session on Windows,
// the owning user id on Linux (the closest notion of "the customer's own").
std::optional<std::uint32_t> processSessionId(ProcessId pid);
std::optional<std::uint32_t> currentSessionId();

// The full path of a process's executable (UTF-8), none when it can't be read.
std::optional<std::string> processImagePath(ProcessId pid);

// The process that owns the client side of a loopback TCP connection, seen
// from the server: the client's port is `peerPort` and it is connected to our
// listening `localPort`. None when no such connection is found.
std::optional<ProcessId> tcpPeerOwnerPid(std::uint16_t peerPort, std::uint16_t localPort);

// Ties a child process's life to this process: on Windows the child joins a
// job object that ends it when this process ends, however it ends. Gives false
// where that is not available (Linux: the child must ask for it itself).
bool bindChildToProcessLifetime(ProcessId child);

} // namespace tw::platform
