#include "application/engine_host_environment.h"

#include "inproc/service_entry.h"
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

namespace tw {

namespace {

// The state this mode reads, after the message lookup, the logger and the
// engine's event fan-out (made by the base) and gone before them. The entry, which calls the
// environment's functions, goes before the root.
class AppEngineHostRoot : public EngineHostRoot {
public:
    ServiceEntryEnvironment environment() override {
        ServiceEntryEnvironment env;
        env.homeDir = m_paths.homeDirPath();
        env.assetsDataDir = QDir(m_paths.executableDirPath()).filePath(QStringLiteral("data"));
        env.initState = [this] { return load(); };
        env.updateConfigParams = [this] {
            return m_params ? m_params->getUpdateConfigParams(false) : UpdateConfigParams();
        };
        env.coreState = [this] { return m_params ? m_params->getCoreState() : CoreState(); };
        return env;
    }

private:
    [[nodiscard]] QCoro::Task<void> load() {
        m_preferences = std::make_unique<Preferences>(m_paths.sharedPreferencesPath(), nullptr);
        StartupLoader loader(*m_preferences);
        QCoro::Task<StartupResult> loading = loader.load();
        const StartupResult loaded = co_await loading;
        m_store = std::make_unique<AppStore>(loaded.config, AppState::initial(1280, 10));
        m_params = std::make_unique<EngineParams>(*m_store, QCoreApplication::applicationVersion());
    }

    AppPath m_paths;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<AppStore> m_store;
    std::unique_ptr<EngineParams> m_params;
};

} // namespace

std::unique_ptr<EngineHostRoot> makeEngineHostRoot() {
    return std::make_unique<AppEngineHostRoot>();
}

} // namespace tw
