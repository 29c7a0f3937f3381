#pragma once

// About the app: "v" and the version with the app's description on a header
// card, then three tiles in one row that shrink and never wrap: the update
// check (under the frame's loading bar, titled "Check for updates"), and the
// project and core links, which ask before they open their address.

#include "pages/screen_context.h"

#include <QWidget>

#include <QCoro/QCoroTask>

namespace tw {

class PaintedButton;

// The address both link tiles open.
inline constexpr const char *kAboutLinkUrl = "https://duckduckgo.com";

class AboutTab : public QWidget {
    Q_OBJECT
public:
    // Shows the application's version; the update tile runs the
    // controller's check (AppController::checkUpdate).
    explicit AboutTab(const ScreenContext &context, QWidget *parent = nullptr);

    PaintedButton *updateTile() const { return m_update; }
    PaintedButton *projectTile() const { return m_project; }
    PaintedButton *coreTile() const { return m_core; }

    // The update check under the frame's loading bar; nothing without a frame
    // or a controller.
    void checkForUpdate();

private:
    ScreenContext m_context;
    PaintedButton *m_update;
    PaintedButton *m_project;
    PaintedButton *m_core;
};

} // namespace tw
