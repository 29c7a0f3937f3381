#pragma once

// What the controller is built from. The composition root (the app shell)
// fills it from the process-wide objects; tests fill it with their own. The
// objects named by reference must outlive the controller.

#include "common/date_time.h"
#include "enum/enums.h"
#include "system/request.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace tw {

class AppStore;
class AppUi;
class ClashCore;
class ConfigPersister;
class Debouncer;
class EngineParams;
class Preferences;
class UpdateLoop;

// Where the panel is reached, for the rule that moves a subscription address
// onto the panel's current host.
struct PanelAddresses {
    // The panel's base address (ApiService::baseUrl), none until a host answered.
    std::optional<QString> baseUrl;
    // Every host the panel is known by: the base's, the remote configuration's
    // hosts and the account's subscription address's (lower case).
    QList<QString> knownHosts;
};

struct ControllerPaths {
    QString homeDir;     // the engine's home folder (initClash)
    QString assetsDir;   // where the geo-data files come from
    QString profilesDir; // "<home>/profiles"
};

struct ControllerTiming {
    std::chrono::milliseconds debounce{600};
    // The pause before an imported file is checked.
    std::chrono::milliseconds fileImportPause{300};
    // Waits (the import pause, the pauses between download tries); event-loop
    // timers when not set.
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep;
    // The current time (due profile updates, the run time); DateTime::now when not set.
    std::function<DateTime()> now;
};

struct ControllerDeps {
    AppStore &store;
    ClashCore &core;
    UpdateLoop &updateLoop;
    EngineParams &engineParams;
    ConfigPersister &persister;
    Preferences &preferences;
    Debouncer &debouncer;
    AppUi &ui;
    ControllerPaths paths;
    // System::authorizeCore: whether the engine may run with raised rights.
    std::function<QCoro::Task<AuthorizeCode>()> authorizeCore;
    // Request::downloadToFile: a subscription's body into the file at the
    // path, within the cap the downloader names.
    std::function<QCoro::Task<HttpResponse>(QUrl, QString, qint64)> download;
    // Read at each import; none: no address is moved.
    std::function<PanelAddresses()> panelAddresses;
    ControllerTiming timing = {};
};

} // namespace tw
