#include "hub/caller_check.h"

#include "platform/peer_process.h"

namespace tw::service {
namespace {

platform::TcpEndpoint callerEnd(const PeerAddress &peer) {
    return {peer.remoteAddress, static_cast<std::uint16_t>(peer.remotePort)};
}

platform::TcpEndpoint serverEnd(const PeerAddress &peer) {
    return {peer.localAddress, static_cast<std::uint16_t>(peer.localPort)};
}

} // namespace

std::string callerExecutable(const PeerAddress &peer) {
    const auto holders = platform::connectionHolders(callerEnd(peer), serverEnd(peer));
    return holders && !holders->empty() ? holders->front().imagePath : std::string();
}

CallerCheck makeSystemCallerCheck(const std::string &appPath) {
    // Every process that holds the caller's socket must be the app, and must
    // have opened it as the app: a process that connects and then hands the
    // socket to an exec of the app's executable (or becomes the app through
    // an exec) does not pass.
    return [appPath](const PeerAddress &peer) {
        return platform::heldOnlyByExecutable(
            platform::connectionHolders(callerEnd(peer), serverEnd(peer)), appPath);
    };
}

} // namespace tw::service
