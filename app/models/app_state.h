#pragma once

// The app's run-time state: never stored, replaced whole on every change.
//
// Equality is by value except for the three bounded lists (requests, logs,
// traffics), which compare by identity: whoever adds to one publishes a new
// list object (FixedList::copyWith) in a new AppState, so watchers see it.

#include "common/fixed_list.h"
#include "models/clash_runtime.h"
#include "models/color_schemes.h"
#include "models/common_records.h"
#include "models/external_provider.h"
#include "models/fixed_list_codec.h"
#include "models/log.h"
#include "models/traffic.h"

#include <optional>

namespace tw {

// Delay per test URL and proxy name: 0 while testing, -1 without an answer.
using DelayMap = OrderedMap<QString, OrderedMap<QString, std::optional<int>>>;

// Layout class of a window width: up to 600 mobile, up to 840 laptop, wider
// (or not a number) desktop.
ViewMode viewModeForWidth(double width);

struct AppState {
    static constexpr qsizetype kMaxRequests = 1000;
    static constexpr qsizetype kMaxLogs = 1000;
    static constexpr qsizetype kMaxTraffics = 30;

    bool isInit = false;
    PageLabel pageLabel = PageLabel::dashboard;
    QList<Package> packages; // always empty on the desktop
    ColorSchemes colorSchemes;
    int sortNum = 0;
    double viewWidth = 0;
    DelayMap delayMap;
    QList<Group> groups;
    int checkIpNum = 0;
    std::optional<Brightness> brightness;
    std::optional<std::int64_t> runTime; // ms since connecting; none while disconnected
    QList<ExternalProvider> providers;
    std::optional<QString> localIp;
    FixedList<Connection> requests{kMaxRequests};
    int version = 0; // the operating system's major version
    FixedList<Log> logs{kMaxLogs};
    FixedList<Traffic> traffics{kMaxTraffics};
    Traffic totalTraffic{0, 0};

    TW_RECORD(AppState)
    static auto fields() {
        return std::tuple{
            field("isInit", &AppState::isInit),
            field("pageLabel", &AppState::pageLabel),
            field("packages", &AppState::packages),
            field("colorSchemes", &AppState::colorSchemes),
            field("sortNum", &AppState::sortNum),
            field("viewWidth", &AppState::viewWidth),
            field("delayMap", &AppState::delayMap),
            field("groups", &AppState::groups),
            field("checkIpNum", &AppState::checkIpNum),
            field("brightness", &AppState::brightness),
            field("runTime", &AppState::runTime),
            field("providers", &AppState::providers),
            field("localIp", &AppState::localIp),
            field("requests", &AppState::requests),
            field("version", &AppState::version),
            field("logs", &AppState::logs),
            field("traffics", &AppState::traffics),
            field("totalTraffic", &AppState::totalTraffic),
        };
    }

    // The state at start-up: empty lists bounded to 1000, 1000 and 30,
    // dashboard page, totals at zero.
    static AppState initial(double viewWidth, int version);

    ViewMode viewMode() const { return viewModeForWidth(viewWidth); }
};

} // namespace tw
