#pragma once

// The panel client's start-up step: after a short pause, fetch the remote
// configuration and pick the first panel host that answers.

#include <qcoro/qcorotask.h>

#include <chrono>

namespace tw {

class ConfigService;

class InitService {
public:
    // Never fails; problems are only logged. The pause is a parameter so
    // tests need not wait.
    [[nodiscard]] static QCoro::Task<void>
    initApp(ConfigService *config = nullptr,
            std::chrono::milliseconds pause = std::chrono::milliseconds(500));
};

} // namespace tw
