#pragma once

// The remote configuration as it stands when the customer asks for a chat:
// fetched afresh, so that a provider changed while the app runs is the one
// opened, or, when the fetch fails or takes longer than kFreshConfigLimit,
// the last one fetched (the configuration service keeps it). The wait runs
// on `clock`; the fetch itself goes on after it and still updates what the
// service keeps.

#include "models/panel_remote_config.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace tw {

class ConfigService;
class PageClock;

// Long enough for a configuration source that answers at all, short enough
// that a tap on the chat entry never seems lost.
inline constexpr std::chrono::seconds kFreshConfigLimit{2};

struct CurrentConfig {
    // The fresh configuration, else the last one fetched; none when neither.
    std::optional<RemoteConfig> config;
    // Why no fresh one came (empty when it did).
    QString failure;
};

[[nodiscard]] QCoro::Task<CurrentConfig> readCurrentConfig(ConfigService *config, PageClock *clock);

} // namespace tw
