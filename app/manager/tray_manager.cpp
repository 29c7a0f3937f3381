/*
 * Routes tray clicks and menu rows to the controller, and asks RunControl to rebuild the tray when
 * something it shows may have changed. Rows arrive in handle(), which first checks the store's
 * init flag for those that need a finished start-up, then runs the operation and wakes the
 * renderer. Rebuild requests come from the tray state, the init flag and, if present, the panel's
 * token signal.
 */
#include "manager/tray_manager.h"

#include "controller/app_ops.h"
#include "controller/app_ui.h"
#include "controller/run_control.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "panel/api_service.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "shell/tray.h"
#include "ui_support/render.h"

namespace tw {

namespace {

// The rows that act on the engine or its settings.
bool needsStartup(TrayAction action) {
    // Each action is listed and there is no default, so a compiler can warn when a new one is left
    // out. A value outside the list falls through to true and is held back until start-up ends.
    switch (action) {
    case TrayAction::toggleStart:
    case TrayAction::modeRule:
    case TrayAction::modeGlobal:
    case TrayAction::toggleTun:
    case TrayAction::toggleSystemProxy:
        return true;
    case TrayAction::none:
    case TrayAction::copyEnvVar:
    case TrayAction::show:
    case TrayAction::exit:
        return false;
    }
    return true;
}

} // namespace

TrayManager::TrayManager(Tray &tray, AppStore &store, AppUi &ui, RunControl &runControl,
                         AppOps &appOps, Render &render, ApiService *panel, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_ui(ui)
    , m_runControl(runControl)
    , m_appOps(appOps)
    , m_render(render) {
    connect(&tray, &Tray::showRequested, this, [this] { m_ui.showWindow(); });
    connect(&tray, &Tray::actionTriggered, this, &TrayManager::handle);
    store.derived().trayState().subscribe(this,
                                          [this](const TrayState &) { m_runControl.updateTray(); });
    // The switch rows are enabled once the start-up has completed.
    store.init().subscribe(this, [this](const bool &) { m_runControl.updateTray(); });
    // RunControl is the receiver here, so Qt drops this connection when either the panel or
    // RunControl goes, not when this manager does.
    if (panel)
        connect(panel, &ApiService::tokenChanged, &runControl, &RunControl::updateTray);
}

void TrayManager::handle(TrayAction action) {
    // A dropped row returns before the switch and so does not wake the renderer either.
    if (needsStartup(action) && !m_store.init().get()) {
        commonPrint().log(QStringLiteral("tray menu row ignored until start-up completes"));
        return;
    }
    switch (action) {
    // Nothing is left to run for these rows, but they still reach the render call below.
    case TrayAction::none:
    case TrayAction::copyEnvVar:
        break;
    case TrayAction::show:
        m_ui.showWindow();
        break;
    case TrayAction::toggleStart:
        m_runControl.updateStart();
        break;
    case TrayAction::modeRule:
        m_runControl.changeMode(Mode::rule);
        break;
    case TrayAction::modeGlobal:
        m_runControl.changeMode(Mode::global);
        break;
    case TrayAction::toggleTun:
        m_runControl.updateTun();
        break;
    case TrayAction::toggleSystemProxy:
        m_runControl.updateSystemProxy();
        break;
    case TrayAction::exit:
        // The exit is only started here; handle() goes on without waiting for it to finish.
        spawnLogged(m_appOps.handleExit(), QStringLiteral("leaving from the tray"));
        break;
    }
    m_render.active();
}

} // namespace tw
