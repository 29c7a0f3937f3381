/*
 * Decides whether a connection's far end is the expected engine: by process id when one is given,
 * otherwise by executable path.
 */
#include "clash/engine_peer_verifier.h"

namespace tw {

bool ProcessTableVerifier::isEngine(const EngineConnection &connection,
                                    const ExpectedEngine &expected) {
    if (expected.processId) {
        return platform::processHoldsConnection(platform::ProcessId(*expected.processId),
                                                connection.engine, connection.app);
    }
    // With neither an id nor a path set, no connection is accepted.
    if (expected.executablePath.isEmpty())
        return false;
    return platform::heldOnlyByExecutable(
        platform::connectionHolders(connection.engine, connection.app),
        expected.executablePath.toStdString());
}

} // namespace tw
