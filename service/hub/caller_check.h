#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tw::service {

// The two ends of the TCP connection a request arrived on, as the server sees
// them: `remote` is the caller's end.
struct PeerAddress {
    std::string remoteAddress;
    int remotePort = 0;
    std::string localAddress;
    int localPort = 0;
};

// Decides whether the caller may have the engine started or stopped.
using CallerCheck = std::function<bool(const PeerAddress &)>;

// The same question about several connections, one answer per connection in
// their order.
using CallersCheck = std::function<std::vector<bool>(const std::vector<PeerAddress> &)>;

// The check of this platform: every process that holds the caller's end of
// the connection (found through the system's table of TCP connections) must
// run the executable `appPath`, and must not have received the socket across
// an exec (see platform/peer_process.h).
CallerCheck makeSystemCallerCheck(const std::string &appPath);

// makeSystemCallerCheck() for several connections at once: the system's
// tables are read once for all of them.
CallersCheck makeSystemCallersCheck(const std::string &appPath);

// The executable of a process holding the caller's end, or "" when it cannot
// be found. Exposed for diagnostics and tests.
std::string callerExecutable(const PeerAddress &peer);

// Folder of the running executable (the service's own folder), UTF-8.
std::string ownExecutableFolder();

} // namespace tw::service
