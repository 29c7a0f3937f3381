#pragma once

// The tray into the app and the app into the tray: a click on the icon shows
// the window; a menu row runs its controller operation and keeps the window
// drawing for 5 s; a changed tray state, or signing in or out, rebuilds the
// menu (RunControl::updateTray), and so does the end of the controller's
// start-up: until then the switch rows stay disabled, and a row that would
// act on the engine is logged and dropped.

#include "shell/tray_menu.h"

#include <QObject>

namespace tw {

class ApiService;
class AppOps;
class AppStore;
class AppUi;
class RunControl;
class Render;
class Tray;

class TrayManager : public QObject {
    Q_OBJECT
public:
    // `panel` tells when the account signs in or out (none in tests).
    TrayManager(Tray &tray, AppStore &store, AppUi &ui, RunControl &runControl, AppOps &appOps,
                Render &render, ApiService *panel = nullptr, QObject *parent = nullptr);

    // What a menu row does (the copy row has copied its text already).
    void handle(TrayAction action);

private:
    AppStore &m_store;
    AppUi &m_ui;
    RunControl &m_runControl;
    AppOps &m_appOps;
    Render &m_render;
};

} // namespace tw
