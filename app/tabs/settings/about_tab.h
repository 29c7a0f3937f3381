#pragma once

// About the app: "v" and the version with the app's description on a header
// card, then three tiles in one row that shrink and never wrap: the update
// check (under the frame's loading bar, titled "Check for updates"), and the
// project and core links, which ask before they open their address.

#include "pages/screen_context.h"

#include <QWidget>

#include <QCoro/QCoroTask>

namespace tw {

class AppController;
class PaintedButton;

// The address both link tiles open.
inline constexpr const char *kAboutLinkUrl = "https://duckduckgo.com";

class AboutTab : public QWidget {
    Q_OBJECT
public:
    // The update tile runs the controller's check (AppController::checkUpdate).
    struct Parts {
        AppController *controller = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : controller(context.controller) {}
    };

    // Shows the application's version.
    explicit AboutTab(const Parts &parts, QWidget *parent = nullptr);

    PaintedButton *updateTile() const { return m_update; }
    PaintedButton *projectTile() const { return m_project; }
    PaintedButton *coreTile() const { return m_core; }

    // The update check under the frame's loading bar; nothing without a frame
    // or a controller.
    void checkForUpdate();

private:
    AppController *m_controller;
    PaintedButton *m_update;
    PaintedButton *m_project;
    PaintedButton *m_core;
};

} // namespace tw
