#pragma once

// The controller's operations around the engine: the window's and the
// system's facts taken into the state (view width, brightness, accent
// schemes, the local address), hot-key settings, the in-app log and its
// export, going back or leaving the app, the user's update check and app
// links that offer a subscription. What needs the window (dialogs, the file
// dialog, the exit sequence, the link listener) goes through AppUi.

#include "common/color_scheme.h"
#include "models/color_schemes.h"
#include "models/config.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace tw {

class ControllerRuntime;
class Log;
class ProfileOps;
class SettingsSaver;

class AppOps : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLocalIpPause{300};

    AppOps(ControllerRuntime &runtime, SettingsSaver &saver, ProfileOps &profileOps,
           QObject *parent);

    void toPage(int index, bool hasAnimate);
    // After the current frame: the width of the pages' area.
    void updateViewWidth(double width);
    void updateBrightness(std::optional<Brightness> brightness);
    void updateSystemColorSchemes(const ColorSchemes &schemes);
    // The address is none for a moment (nothing shown), then the preferred
    // interface's first address ("" when there is none).
    [[nodiscard]] QCoro::Task<void> updateLocalIp();
    // Replaces the setting of the same action, or appends it.
    void updateOrAddHotKeyAction(const HotKeyAction &action);
    void addLog(const Log &log);
    // The in-app log to a file the user chooses: true when written. While
    // one export is under way, another ends at once with false.
    [[nodiscard]] QCoro::Task<bool> exportLogs();
    // Closing the window: with "minimize on exit" the settings are saved
    // soon and the window goes; otherwise the app leaves.
    [[nodiscard]] QCoro::Task<void> handleBackOrExit();
    [[nodiscard]] QCoro::Task<void> handleExit();
    [[nodiscard]] QCoro::Task<void> checkUpdate();
    // Listens for app links; each offered subscription is confirmed by the
    // user (the address shown as plain text) before it is imported.
    void initLink();

    // The confirmation's title and text for an offered subscription address.
    static QString installTitle();
    static QString installMessage(const QString &url);

private:
    [[nodiscard]] QCoro::Task<void> confirmInstall(QString url);

    ControllerRuntime &m_runtime;
    SettingsSaver &m_saver;
    ProfileOps &m_profileOps;
    bool m_exporting = false;
};

} // namespace tw
