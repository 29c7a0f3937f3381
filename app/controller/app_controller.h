#pragma once

// The application's command layer: screens, the tray, hot keys, the
// managers and app links call these operations instead of changing state
// themselves. It makes the parts that carry them out (start-up, profile
// operations, the apply, run control, proxy selection, the app's own
// operations), each given the parts it uses, and keeps their operation
// names; it holds no logic of its own. The app shell makes one after its
// first frame, runs init() and implements AppUi for everything that needs the
// window.
//
//     AppController controller(deps);           // starts nothing
//     QCoro::Task<void> start = controller.init();
//     co_await start;                           // start-up sequence
//     controller.changeProxyDebounce(group, proxy);
//
// UI thread only. An operation that suspends checks afterwards that the
// controller still exists; destroying it ends its operations quietly.

#include "common/color_scheme.h"
#include "controller/controller_deps.h"
#include "models/clash_runtime.h"
#include "models/color_schemes.h"
#include "models/config.h"
#include "models/profile.h"
#include "models/view_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tw {

class AddressCheck;
class AppOps;
class ConfigApplier;
class ControllerRuntime;
class HomeLoading;
class Log;
class ProfileOps;
class ProfileSources;
class ProxySelection;
class RunControl;
class SettingsSaver;
class StartUp;

class AppController : public QObject {
    Q_OBJECT
public:
    explicit AppController(ControllerDeps deps, QObject *parent = nullptr);
    ~AppController() override;

    const ControllerDeps &deps() const;
    ConfigApplier &applier() { return *m_applier; }
    ProxySelection &proxySelection() { return *m_proxySelection; }
    HomeLoading &loading() { return *m_loading; }
    ProfileSources &sources() { return *m_sources; }

    // Start-up: the preferences check (which may end the app), the engine's
    // initialisation and the apply, the run state, the GLOBAL correction, the
    // tray, automatic profile updates and the update check (not awaited), and
    // finally the Init state, which releases what waits for the start-up.
    // The window is the app shell's: it shows before this runs.
    [[nodiscard]] QCoro::Task<void> init();
    [[nodiscard]] QCoro::Task<void> initCore();

    // Profiles.
    [[nodiscard]] QCoro::Task<void> addProfile(Profile profile);
    [[nodiscard]] QCoro::Task<std::optional<QString>> addProfileFormURL(QString url);
    [[nodiscard]] QCoro::Task<void> addProfileFormFile();
    void setProfile(const Profile &profile);
    void setProfiles(const QList<Profile> &profiles);
    void setProfileAndAutoApply(const Profile &profile);
    [[nodiscard]] QCoro::Task<void> updateProfile(Profile profile);
    [[nodiscard]] QCoro::Task<void> autoUpdateProfiles();
    [[nodiscard]] QCoro::Task<void> deleteProfile(QString id);
    [[nodiscard]] QCoro::Task<void> clearEffect(QString id);
    void handleChangeProfile();

    // The apply.
    [[nodiscard]] QCoro::Task<void> applyProfile(bool silence = false);
    void applyProfileDebounce(bool silence = false);
    [[nodiscard]] QCoro::Task<void> updateClashConfig(std::optional<bool> isPatch = std::nullopt);
    void updateClashConfigDebounce();

    // Run control.
    [[nodiscard]] QCoro::Task<void> updateStatus(bool isStart);
    void updateStart();
    [[nodiscard]] QCoro::Task<void> restartCore();
    [[nodiscard]] QCoro::Task<void> updateTraffic();
    void updateRunTime();
    void addCheckIpNumDebounce();
    void changeMode(Mode mode);
    void updateMode();
    void updateTun();
    void updateSystemProxy();
    void updateVisible();
    void updateTray();

    // Proxies, groups, delays and order.
    [[nodiscard]] QCoro::Task<void> changeProxy(QString groupName, QString proxyName);
    void changeProxyDebounce(const QString &groupName, const QString &proxyName);
    void updateCurrentSelectedMap(const QString &groupName, const QString &proxyName);
    [[nodiscard]] QCoro::Task<void> checkAndFixGlobalProxy();
    QString getSelectedProxyName(const QString &groupName) const;
    [[nodiscard]] QCoro::Task<QList<Proxy>>
    getSortProxies(QList<Proxy> proxies, std::optional<QString> testUrl = std::nullopt);
    void setDelay(const Delay &delay);
    int addSortNum();
    ProxyCardState getProxyCardState(const QString &proxyName) const;
    QString getRealTestUrl(const std::optional<QString> &testUrl) const;
    [[nodiscard]] QCoro::Task<void> updateGroups();
    void updateGroupsDebounce();
    [[nodiscard]] QCoro::Task<void> updateProviders();
    QList<Group> getCurrentGroups() const;
    std::optional<QString> getCurrentGroupName() const;
    void updateCurrentGroupName(const QString &groupName);

    // Writes the settings now (ConfigPersister::flush); false when a write failed.
    [[nodiscard]] QCoro::Task<bool> savePreferences();
    void savePreferencesDebounce();

    // The window, the system and the app around the engine.
    // Shows the current navigation item at `index` (nothing beyond the last):
    // the page label follows it and the page view slides there when asked,
    // or with "animate to page" on the narrow layout, else jumps.
    void toPage(int index, bool hasAnimate = false);
    void updateViewWidth(double width);
    void updateBrightness(std::optional<Brightness> brightness);
    void updateSystemColorSchemes(const ColorSchemes &schemes);
    [[nodiscard]] QCoro::Task<void> updateLocalIp();
    void updateOrAddHotKeyAction(const HotKeyAction &action);
    void addLog(const Log &log);
    [[nodiscard]] QCoro::Task<bool> exportLogs();
    // The window's close: hides it with "minimize on exit", else leaves.
    [[nodiscard]] QCoro::Task<void> handleBackOrExit();
    // The exit sequence (AppUi); the process ends.
    [[nodiscard]] QCoro::Task<void> handleExit();
    // The update check the user asked for.
    [[nodiscard]] QCoro::Task<void> checkUpdate();
    // An update check's answer: the update dialog for an offer (AppUi).
    [[nodiscard]] QCoro::Task<void> checkUpdateResultHandle(std::optional<Json> data,
                                                            bool handleError);
    // Starts listening for app links that offer a subscription.
    void initLink();

    // The controller's work nobody awaits, not yet ended (spawned operations,
    // after-frame sends); debounced calls wait in the Debouncer, sends in the
    // apply queue.
    int backgroundWork() const;

private:
    // Made in this order: each part is given the parts it uses.
    ControllerRuntime *m_runtime;
    HomeLoading *m_loading;
    ProfileSources *m_sources;
    AddressCheck *m_addressCheck;
    SettingsSaver *m_saver;
    ProxySelection *m_proxySelection;
    ConfigApplier *m_applier;
    RunControl *m_runControl;
    ProfileOps *m_profileOps;
    AppOps *m_appOps;
    StartUp *m_startUp;
};

} // namespace tw
