#include "platform/peer_process.h"

namespace tw::platform {

bool heldOnlyByExecutable(const std::optional<std::vector<ConnectionHolder>> &holders,
                          const std::string &executable) {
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
