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

CallersCheck makeSystemCallersCheck(const std::string &appPath) {
    // Every process that holds the caller's socket must be the app, and must
    // have opened it as the app: a process that connects and then hands the
    // socket to an exec of the app's executable (or becomes the app through
    // an exec) does not pass.
    return [appPath](const std::vector<PeerAddress> &peers) {
        std::vector<platform::TcpConnection> connections;
        connections.reserve(peers.size());
        for (const PeerAddress &peer : peers)
            connections.push_back({callerEnd(peer), serverEnd(peer)});
        const auto holders = platform::connectionHoldersOfEach(connections);
        std::vector<bool> admitted;
        admitted.reserve(holders.size());
        for (const auto &held : holders)
            admitted.push_back(platform::heldOnlyByExecutable(held, appPath));
        return admitted;
    };
}

CallerCheck makeSystemCallerCheck(const std::string &appPath) {
    return [check = makeSystemCallersCheck(appPath)](const PeerAddress &peer) -> bool {
        return check({peer}).front();
    };
}

} // namespace tw::service
