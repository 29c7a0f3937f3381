#pragma once

// What the controller needs of the window around it. The app shell implements
// it over its home frame, navigator, dialogs, message layer, file dialogs,
// main window and tray; tests use a recording fake. Every call comes on the
// UI thread.

#include "common/picked_file.h"
#include "models/qt_json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tw {

struct TrayState;

class AppUi {
public:
    virtual ~AppUi() = default;

    // Whether the home page's frame is shown. Applying a profile with the
    // loading indicator, sending the engine configuration and importing a
    // profile need it; while it is not (the sign-in page is the first route)
    // they do nothing.
    virtual bool isHomeShown() const = 0;
    // The home frame's loading indicator. The controller counts overlapping
    // runs itself: true when the first begins, false when the last ends.
    virtual void setHomeLoading(bool loading) = 0;

    // The message dialog: true (confirmed), false (cancelled) or none
    // (dismissed). `confirmText` none: the catalogue's "confirm". A `link`
    // standing in the message (the address a question is about) is shown as
    // a link.
    [[nodiscard]] virtual QCoro::Task<std::optional<bool>>
    showMessage(QString title, QString message, std::optional<QString> confirmText = {},
                QString link = {}) = 0;
    // A notice: the message with one OK, for what the customer is only told
    // (a failure). Completes when it closes, however it closed.
    [[nodiscard]] virtual QCoro::Task<void> showNotice(QString title, QString message) = 0;
    // A transient message; an empty text shows nothing.
    virtual void showNotifier(const QString &text) = 0;

    // Pops the navigator back to its first route when it can pop.
    virtual void popToFirstRoute() = 0;
    // Shows the profiles page when it is among the current navigation items.
    virtual void toProfiles() = 0;
    // Moves the home frame's page view to the item at `index`: sliding, or
    // at once. Without a home page view nothing moves.
    virtual void movePageView(int index, bool animate) = 0;

    // The file-open dialog (in the downloads folder) for one file, read whole;
    // none when cancelled. A failure to read it throws; the controller shows
    // its text as a transient message.
    [[nodiscard]] virtual QCoro::Task<std::optional<PickedFile>> pickFile() = 0;

    // The main window. Visible answers true also when there is no window.
    virtual bool isWindowVisible() const = 0;
    virtual void showWindow() = 0;
    virtual void hideWindow() = 0;
    // Rebuilds the tray menu.
    virtual void updateTray(const TrayState &state) = 0;

    // The shell's own operations that start-up runs: the update check when
    // it is enabled (its dialog included), and the exit sequence, after which
    // the process ends.
    [[nodiscard]] virtual QCoro::Task<void> autoCheckUpdate() = 0;
    [[nodiscard]] virtual QCoro::Task<void> handleExit() = 0;

    // The update check the user asked for: the update dialog when a newer
    // version is offered, else a message saying the app is current, or what
    // went wrong (a failed check never claims the app is current).
    [[nodiscard]] virtual QCoro::Task<void> checkUpdate() = 0;
    // What an update check found: the update dialog for an offer ("version",
    // "body", "download_url"); with `handleError`, no offer says the app is
    // current.
    [[nodiscard]] virtual QCoro::Task<void> checkUpdateResultHandle(std::optional<Json> data,
                                                                    bool handleError) = 0;
    // Saves the lines to a file the user chooses ("Tidewell_<yyyy-MM-dd>.log"):
    // true when written, false when the dialog was cancelled; a failed write
    // throws.
    [[nodiscard]] virtual QCoro::Task<bool> exportLogLines(QStringList lines) = 0;
    // From now on hands the "url" of each "install-config" app link (http and
    // https only) to `onInstallConfig`, replacing an earlier listener.
    virtual void listenForAppLinks(std::function<void(const QString &url)> onInstallConfig) = 0;
};

} // namespace tw
