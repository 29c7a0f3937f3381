#pragma once

// Questions about processes that the app asks the operating system: its own
// id and session, and tying a child's life to the app. The executable of a
// process and the other end of a loopback connection are in peer_process.h.

#include "platform/peer_process.h"
#include "platform/result.h"

#include <cstdint>
#include <optional>

namespace tw::platform {

ProcessId currentProcessId();

// The session a process belongs to: the terminal-services session on Windows,
// the owning user id on Linux (the closest notion of "the customer's own").
std::optional<std::uint32_t> processSessionId(ProcessId pid);
std::optional<std::uint32_t> currentSessionId();

// Ties a child process's life to this process: on Windows the child joins a
// job object that ends it when this process ends, however it ends. Fails
// where that is not available (Linux: the child must ask for it itself).
Result<> bindChildToProcessLifetime(ProcessId child);

} // namespace tw::platform
