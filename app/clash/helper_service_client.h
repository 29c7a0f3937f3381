#pragma once

// What an engine start needs of the helper service (the Windows service that
// runs the engine with raised rights). The app's helper client implements it;
// the engine transport only calls it.

#include <QString>

#include <qcoro/qcorotask.h>

namespace tw {

class HelperServiceClient {
public:
    virtual ~HelperServiceClient() = default;

    // True exactly when the helper service is installed, running and answers
    // its ping with this release's version tag. Never raises.
    [[nodiscard]] virtual QCoro::Task<bool> ping() = 0;
    // Asks the service to (re)start the engine `enginePath` with the one
    // argument `arg`; true when it answered status 200 with an empty body.
    // Never raises.
    [[nodiscard]] virtual QCoro::Task<bool> start(const QString &enginePath,
                                                  const QString &arg) = 0;
    // Asks the service to stop the engine it runs; true on status 200 with an
    // empty body. Never raises.
    [[nodiscard]] virtual QCoro::Task<bool> stop() = 0;
};

} // namespace tw
