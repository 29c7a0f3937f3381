#pragma once

// What the screens ask of the app: profile operations, the apply, starting
// and stopping the engine, moving between the home frame's pages, hot-key
// settings, the log export and the update check. A facade over the
// controller's parts (ControllerParts): each operation forwards to the part
// that carries it out and keeps that part's name. Proxy choices and delays
// are ProxySelection's, the engine's own tools EngineTools'; the managers
// take the parts they run from the composition root.
//
//     ControllerParts parts(deps);
//     AppController controller(parts);          // starts nothing
//     QCoro::Task<void> applying = controller.applyProfile();
//     co_await applying;
//
// UI thread only. An operation that suspends checks afterwards that its part
// still exists; destroying the parts ends their operations quietly.

#include "common/picked_file.h"
#include "models/config.h"
#include "models/profile.h"
#include "models/qt_json.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tw {

class ControllerParts;

class AppController : public QObject {
    Q_OBJECT
public:
    explicit AppController(ControllerParts &parts, QObject *parent = nullptr);
    ~AppController() override;

    // Profiles.
    [[nodiscard]] QCoro::Task<void> addProfile(Profile profile);
    [[nodiscard]] QCoro::Task<std::optional<QString>> addProfileFormURL(QString url);
    [[nodiscard]] QCoro::Task<void> addProfileFormFile();
    void setProfile(const Profile &profile);
    void setProfiles(const QList<Profile> &profiles);
    void setProfileAndAutoApply(const Profile &profile);
    [[nodiscard]] QCoro::Task<void> updateProfile(Profile profile);
    // A short pause, then updateProfile under the home frame's loading run,
    // which shows a failure; not awaited (the download after an edited URL).
    void updateProfileLater(Profile profile);
    [[nodiscard]] QCoro::Task<void> deleteProfile(QString id);
    // The subscription at `url` downloaded, checked by the engine and saved
    // as a new profile's file; the profile is not added.
    [[nodiscard]] QCoro::Task<Profile> downloadProfile(QString url);
    // `bytes` checked by the engine and written as the profile's file; the
    // saved profile, or ProfileError with the text to show.
    [[nodiscard]] QCoro::Task<Profile> saveProfileFile(Profile profile, QByteArray bytes);
    // "" when the engine takes `text` as a configuration, else its error
    // text (a time-out included).
    [[nodiscard]] QCoro::Task<QString> validateProfileText(QString text);
    // Where a profile's configuration file is kept.
    QString profileFilePath(const QString &profileId) const;
    // A configuration file the customer picks; none when cancelled.
    [[nodiscard]] QCoro::Task<std::optional<PickedFile>> pickProfileFile();
    // A subscription address moved onto the panel's current host, as an
    // import of it would be.
    QString importAddress(const QString &url) const;

    // The apply.
    [[nodiscard]] QCoro::Task<void> applyProfile(bool silence = false);
    void updateClashConfigDebounce();

    // Run control.
    [[nodiscard]] QCoro::Task<void> updateStatus(bool isStart);
    [[nodiscard]] QCoro::Task<void> restartCore();
    // The routing mode, as the dashboard's and the tray's mode rows set it.
    void changeMode(Mode mode);

    // The window and the app around the engine.
    // Shows the current navigation item at `index` (nothing beyond the last):
    // the page label follows it and the page view slides there when asked,
    // or with "animate to page" on the narrow layout, else jumps.
    void toPage(int index, bool hasAnimate = false);
    void updateOrAddHotKeyAction(const HotKeyAction &action);
    // The in-app log to a file the customer chooses: true when written.
    [[nodiscard]] QCoro::Task<bool> exportLogs();
    // The update check the customer asked for.
    [[nodiscard]] QCoro::Task<void> checkUpdate();

private:
    ControllerParts &m_parts;
};

} // namespace tw
