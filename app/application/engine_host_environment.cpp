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

// The state this mode reads. The environment's functions share it, so it
// lives as long as the engine host's entry and goes before the application
// object does.
struct HostState {
    AppPath paths;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<EngineParams> params;
};

[[nodiscard]] QCoro::Task<void> loadHostState(std::shared_ptr<HostState> state) {
    state->preferences =
        std::make_unique<Preferences>(state->paths.sharedPreferencesPath(), nullptr);
    StartupLoader loader(*state->preferences);
    QCoro::Task<StartupResult> loading = loader.load();
    const StartupResult loaded = co_await loading;
    state->store = std::make_unique<AppStore>(loaded.config, AppState::initial(1280, 10));
    state->params =
        std::make_unique<EngineParams>(*state->store, QCoreApplication::applicationVersion());
}

} // namespace

ServiceEntryEnvironment engineHostEnvironment() {
    const auto state = std::make_shared<HostState>();
    ServiceEntryEnvironment env;
    env.homeDir = state->paths.homeDirPath();
    env.assetsDataDir = QDir(state->paths.executableDirPath()).filePath(QStringLiteral("data"));
    env.initState = [state] { return loadHostState(state); };
    env.updateConfigParams = [state] {
        return state->params ? state->params->getUpdateConfigParams(false) : UpdateConfigParams();
    };
    env.coreState = [state] { return state->params ? state->params->getCoreState() : CoreState(); };
    return env;
}

} // namespace tw
