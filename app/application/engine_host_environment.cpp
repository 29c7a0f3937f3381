#include "application/engine_host_environment.h"

#include "models/app_state.h"
#include "models/core.h"
#include "models/core_state.h"
#include "providers/app_store.h"
#include "providers/engine_params.h"
#include "providers/startup_loader.h"
#include "system/app_path.h"
#include "system/preferences.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

namespace tw {

namespace {

// The state this mode reads, alive until the process ends.
struct HostState {
    AppPath paths;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<EngineParams> params;
};

HostState &hostState() {
    static HostState state;
    return state;
}

[[nodiscard]] QCoro::Task<void> loadHostState() {
    HostState &state = hostState();
    state.preferences = std::make_unique<Preferences>(state.paths.sharedPreferencesPath(), nullptr);
    StartupLoader loader(*state.preferences);
    QCoro::Task<StartupResult> loading = loader.load();
    const StartupResult loaded = co_await loading;
    state.store = std::make_unique<AppStore>(loaded.config, AppState::initial(1280, 10));
    state.params =
        std::make_unique<EngineParams>(*state.store, QCoreApplication::applicationVersion());
}

} // namespace

ServiceEntryEnvironment engineHostEnvironment() {
    HostState &state = hostState();
    ServiceEntryEnvironment env;
    env.homeDir = state.paths.homeDirPath();
    env.assetsDataDir = QDir(state.paths.executableDirPath()).filePath(QStringLiteral("data"));
    env.initState = [] { return loadHostState(); };
    env.updateConfigParams = [] {
        HostState &s = hostState();
        return s.params ? s.params->getUpdateConfigParams(false) : UpdateConfigParams();
    };
    env.coreState = [] {
        HostState &s = hostState();
        return s.params ? s.params->getCoreState() : CoreState();
    };
    return env;
}

} // namespace tw
