#pragma once

// The app's state: the current Config and AppState, one state per field
// (run-time and settings), the derived states and families, and the account
// states. The app makes one AppStore at start-up and passes it to whoever
// needs it; tests make their own. Nothing here is global.
//
//     AppStore store(loaded.config, AppState::initial(width, windowsVersion), &api);
//     store.networkSetting().updateState([](NetworkProps p) { p.systemProxy = false; return p; });
//     store.config().networkProps.systemProxy;           // false already
//     store.derived().proxyState().subscribe(this, [](const ProxyState &s) { ... });
//     auto delay = store.families().getDelay(name);       // hold it while watching
//
// Every set() is a batch of its own; batch() groups several changes so that
// listeners are told once, when the outermost batch ends. UI thread only.
// Settings reach the disk through ConfigPersister; run-time and account
// states are never stored.

#include "models/app_state.h"
#include "models/config.h"
#include "providers/runtime_notifiers.h"
#include "providers/settings_notifiers.h"
#include "reactive/context.h"

#include <QObject>

#include <memory>

namespace tw {

class AccountStates;
class ApiService;
class DelayDataSource;
class DerivedStates;
class StateFamilies;

class AppStore : public QObject {
    Q_OBJECT
public:
    // `api` feeds the account states (null: they cannot fetch).
    AppStore(Config config, AppState state, ApiService *api = nullptr, QObject *parent = nullptr);
    ~AppStore() override;

    const std::shared_ptr<reactive::Context> &context() const { return m_context; }
    reactive::Batch batch() { return reactive::Batch(*m_context); }

    // The current records, every accepted change already written in.
    const Config &config() const { return m_settings.record->raw(); }
    const AppState &appState() { return m_runtime.record->get(); }
    // The whole Config as a state: told once per batch that changed it.
    reactive::Readable<Config> &configState() { return *m_settings.record; }
    std::shared_ptr<reactive::Readable<Config>> configStateHandle() const {
        return m_settings.record;
    }

    // Run-time states.
    Logs &logs() { return *m_runtime.logs; }
    Requests &requests() { return *m_runtime.requests; }
    Providers &providers() { return *m_runtime.providers; }
    AppBrightness &appBrightness() { return *m_runtime.appBrightness; }
    Traffics &traffics() { return *m_runtime.traffics; }
    TotalTraffic &totalTraffic() { return *m_runtime.totalTraffic; }
    LocalIp &localIp() { return *m_runtime.localIp; }
    RunTime &runTime() { return *m_runtime.runTime; }
    ViewWidth &viewWidth() { return *m_runtime.viewWidth; }
    Init &init() { return *m_runtime.init; }
    CurrentPageLabel &currentPageLabel() { return *m_runtime.currentPageLabel; }
    AppSchemes &appSchemes() { return *m_runtime.appSchemes; }
    SortNum &sortNum() { return *m_runtime.sortNum; }
    CheckIpNum &checkIpNum() { return *m_runtime.checkIpNum; }
    Version &version() { return *m_runtime.version; }
    Groups &groups() { return *m_runtime.groups; }
    DelayDataSource &delayDataSource() { return *m_runtime.delayDataSource; }

    // Settings states.
    AppSetting &appSetting() { return *m_settings.appSetting; }
    WindowSetting &windowSetting() { return *m_settings.windowSetting; }
    VpnSetting &vpnSetting() { return *m_settings.vpnSetting; }
    NetworkSetting &networkSetting() { return *m_settings.networkSetting; }
    ThemeSetting &themeSetting() { return *m_settings.themeSetting; }
    Profiles &profiles() { return *m_settings.profiles; }
    CurrentProfileId &currentProfileId() { return *m_settings.currentProfileId; }
    HotKeyActions &hotKeyActions() { return *m_settings.hotKeyActions; }
    OverrideDns &overrideDns() { return *m_settings.overrideDns; }
    ProxiesStyleSetting &proxiesStyleSetting() { return *m_settings.proxiesStyleSetting; }
    PatchClashConfig &patchClashConfig() { return *m_settings.patchClashConfig; }

    DerivedStates &derived() { return *m_derived; }
    const StateFamilies &families() const { return *m_families; }
    AccountStates &account() { return *m_account; }

private:
    std::shared_ptr<reactive::Context> m_context;
    RuntimeStates m_runtime;
    SettingsStates m_settings;
    std::unique_ptr<DerivedStates> m_derived;
    std::unique_ptr<StateFamilies> m_families;
    AccountStates *m_account;
};

} // namespace tw
