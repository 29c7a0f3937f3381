#pragma once

// Who may connect to the engine port. The engine receives the customer's
// subscription, proxy passwords included, so only the engine that this app
// launched is accepted: the child process of a direct start, or, when the
// helper service started it, a process running the app folder's engine.

#include <QString>

#include <optional>

class QTcpSocket;

namespace tw {

struct ExpectedEngine {
    std::optional<qint64> processId; // a direct start: the child's process id
    QString executablePath;          // a helper start: the engine's executable
};

class EnginePeerVerifier {
public:
    virtual ~EnginePeerVerifier() = default;
    // True when the connection's other end is the expected engine.
    virtual bool isEngine(const QTcpSocket &connection, const ExpectedEngine &expected) = 0;
};

// Looks the peer's process up in the operating system's table of TCP
// connections, then compares its id or its executable.
class ProcessTableVerifier : public EnginePeerVerifier {
public:
    bool isEngine(const QTcpSocket &connection, const ExpectedEngine &expected) override;
};

// Whether two paths name the same executable (case-insensitive on Windows).
bool sameExecutable(const QString &a, const QString &b);

} // namespace tw
