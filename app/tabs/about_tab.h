#pragma once

// About the app: "v" and the version with the app's description on a header
// card, then three tiles in one row that shrink and never wrap: the update
// check (under the frame's loading bar, titled "Check for updates"), and the
// project and core links, which ask before they open their address.

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

namespace tw {

class AppController;
class PaintedButton;

// The address both link tiles open.
inline constexpr const char *kAboutLinkUrl = "https://duckduckgo.com";

class AboutTab : public QWidget {
    Q_OBJECT
public:
    // `checkUpdate` is the controller's update check (AppController::checkUpdate).
    AboutTab(const QString &version, std::function<QCoro::Task<void>()> checkUpdate,
             QWidget *parent = nullptr);
    AboutTab(AppController &controller, QWidget *parent = nullptr);

    PaintedButton *updateTile() const { return m_update; }
    PaintedButton *projectTile() const { return m_project; }
    PaintedButton *coreTile() const { return m_core; }

    // The update check under the frame's loading bar; nothing without a frame.
    [[nodiscard]] QCoro::Task<void> checkForUpdate();

private:
    std::function<QCoro::Task<void>()> m_checkUpdate;
    PaintedButton *m_update;
    PaintedButton *m_project;
    PaintedButton *m_core;
};

} // namespace tw
