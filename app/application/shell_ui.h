#pragma once

// The controller's window (AppUi) over the app shell: dialogs and transient
// messages on the main window, its navigator, the file dialogs, the window
// itself, the tray, app links, the update check with its dialog and the exit
// sequence.

#include "controller/app_ui.h"
#include "models/qt_json.h"
#include "system/request.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

namespace tw {

class AppStore;
class ExitSequence;
class LinkManager;
class Navigator;
class PageController;
class Picker;
class Render;
class Tray;
class Window;

class ShellUi : public QObject, public AppUi {
    Q_OBJECT
public:
    struct Parts {
        Window &window;
        Navigator &navigator;
        AppStore &store;
        Tray &tray;
        LinkManager &links;
        Picker &picker;
        Render &render;
        ExitSequence &exit;
        // Whether the panel client holds a token (the tray's signed-in rows).
        std::function<bool()> signedIn;
        // Request::checkForUpdateOutcome: an offer, an error, or neither.
        std::function<QCoro::Task<UpdateCheck>()> checkForUpdate;
        // What moves the home page view (none: nothing moves).
        PageController *pages = nullptr;
    };

    explicit ShellUi(Parts parts, QObject *parent = nullptr);

    bool isHomeShown() const override;
    void setHomeLoading(bool loading) override;
    [[nodiscard]] QCoro::Task<std::optional<bool>> showMessage(QString title, QString message,
                                                               std::optional<QString> confirmText,
                                                               QString link) override;
    [[nodiscard]] QCoro::Task<void> showNotice(QString title, QString message) override;
    void showNotifier(const QString &text) override;
    void popToFirstRoute() override;
    void toProfiles() override;
    void movePageView(int index, bool animate) override;
    [[nodiscard]] QCoro::Task<std::optional<PickedFile>> pickFile() override;
    bool isWindowVisible() const override;
    void showWindow() override;
    void hideWindow() override;
    void updateTray(const TrayState &state) override;
    [[nodiscard]] QCoro::Task<void> autoCheckUpdate() override;
    [[nodiscard]] QCoro::Task<void> handleExit() override;
    [[nodiscard]] QCoro::Task<void> checkUpdate() override;
    [[nodiscard]] QCoro::Task<bool> exportLogLines(QStringList lines) override;
    void listenForAppLinks(std::function<void(const QString &url)> onInstallConfig) override;

    // Shows the offer's dialog and opens its download address (http and
    // https only); with `handleError` (the customer asked), a failure is
    // shown, not just logged. An offer whose dialog is open is not shown
    // again; one closed in this run only when the customer asked.
    [[nodiscard]] QCoro::Task<void> checkUpdateResultHandle(std::optional<Json> data,
                                                            bool handleError) override;

    bool homeLoading() const { return m_homeLoading; }
    // What toProfiles opens (the profiles page over the home frame); set
    // once the screens are registered.
    void setProfilesOpener(std::function<void()> open) { m_openProfiles = std::move(open); }

private:
    Parts m_parts;
    bool m_homeLoading = false;
    // The offers (by version) whose dialog is open, and those closed.
    QSet<QString> m_openOffers;
    QSet<QString> m_closedOffers;
    std::function<void()> m_openProfiles;
};

} // namespace tw
