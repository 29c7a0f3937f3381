#include "manager/tray_manager.h"

#include "controller/app_controller.h"
#include "controller/app_ui.h"
#include "log/spawn_logged.h"
#include "panel/api_service.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "shell/tray.h"
#include "ui_support/render.h"

namespace tw {

TrayManager::TrayManager(Tray &tray, AppController &controller, Render &render, ApiService *panel,
                         QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_render(render) {
    connect(&tray, &Tray::showRequested, this, [this] { m_controller.deps().ui.showWindow(); });
    connect(&tray, &Tray::actionTriggered, this, &TrayManager::handle);
    controller.deps().store.derived().trayState().subscribe(
        this, [this](const TrayState &) { m_controller.updateTray(); });
    if (panel)
        connect(panel, &ApiService::tokenChanged, &controller, &AppController::updateTray);
}

void TrayManager::handle(TrayAction action) {
    switch (action) {
    case TrayAction::none:
    case TrayAction::copyEnvVar:
        break;
    case TrayAction::show:
        m_controller.deps().ui.showWindow();
        break;
    case TrayAction::toggleStart:
        m_controller.updateStart();
        break;
    case TrayAction::modeRule:
        m_controller.changeMode(Mode::rule);
        break;
    case TrayAction::modeGlobal:
        m_controller.changeMode(Mode::global);
        break;
    case TrayAction::toggleTun:
        m_controller.updateTun();
        break;
    case TrayAction::toggleSystemProxy:
        m_controller.updateSystemProxy();
        break;
    case TrayAction::exit:
        spawnLogged(m_controller.handleExit(), QStringLiteral("leaving from the tray"));
        break;
    }
    m_render.active();
}

} // namespace tw
