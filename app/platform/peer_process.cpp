/*
 * Asks about a single connection through the batch lookup, and judges a list of holders strictly:
 * one that fails a check fails the whole connection.
 */
#include "platform/peer_process.h"

namespace tw::platform {

std::optional<std::vector<ConnectionHolder>> connectionHolders(const TcpEndpoint &client,
                                                               const TcpEndpoint &server) {
    return connectionHoldersOfEach({TcpConnection{client, server}}).front();
}

bool heldOnlyByExecutable(const std::optional<std::vector<ConnectionHolder>> &holders,
                          const std::string &executable) {
    // An empty list would pass the loop below unchecked, so it is refused here.
    if (!holders || holders->empty())
        return false;
    for (const ConnectionHolder &holder : *holders) {
        if (holder.keptAcrossExec || holder.imagePath.empty() ||
            !sameExecutablePath(holder.imagePath, executable))
            return false;
    }
    return true;
}

} // namespace tw::platform
