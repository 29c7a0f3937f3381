#pragma once

#include <functional>
#include <string>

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

// The check of this platform: the process that owns the caller's end of the
// connection (looked up in the system's table of TCP endpoints) must run the
// executable `appPath`.
CallerCheck makeSystemCallerCheck(const std::string &appPath);

// The owner process's executable of the caller's end, or "" when it cannot be
// found. Exposed for diagnostics and tests.
std::string callerExecutable(const PeerAddress &peer);

// Folder of the running executable (the service's own folder), UTF-8.
std::string ownExecutableFolder();

} // namespace tw::service
