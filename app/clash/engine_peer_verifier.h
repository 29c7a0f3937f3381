#pragma once

// Who may connect to the engine port. The engine receives the customer's
// subscription, proxy passwords included, so only the engine that this app
// launched is accepted: the child process of a direct start, or, when the
// helper service started it, a process running the app folder's engine.

#include "platform/peer_process.h"

#include <QString>

#include <optional>

namespace tw {

struct ExpectedEngine {
    std::optional<qint64> processId; // a direct start: the child's process id
    QString executablePath;          // a helper start: the engine's executable

    bool isSet() const { return processId.has_value() || !executablePath.isEmpty(); }
};

// The two ends of an accepted connection: the engine's (the client) and the
// app's listening end.
struct EngineConnection {
    platform::TcpEndpoint engine;
    platform::TcpEndpoint app;
};

class EnginePeerVerifier {
public:
    virtual ~EnginePeerVerifier() = default;
    // True when the connection's other end is the expected engine. Runs on a
    // worker thread: it must not touch objects of the UI thread.
    virtual bool isEngine(const EngineConnection &connection, const ExpectedEngine &expected) = 0;
};

// Looks the connection up in the operating system's table of TCP
// connections: a direct start's child must hold the engine's socket; for a
// helper start every process holding it must run the expected executable and
// must have opened it as that program.
class ProcessTableVerifier : public EnginePeerVerifier {
public:
    bool isEngine(const EngineConnection &connection, const ExpectedEngine &expected) override;
};

} // namespace tw
