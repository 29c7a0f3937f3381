#include "manager/window_manager.h"

#include "controller/app_controller.h"
#include "log/spawn_logged.h"
#include "providers/app_store.h"
#include "shell/window.h"
#include "shell/window_system_events.h"
#include "ui_support/render.h"

#include <QPointer>

namespace tw {

WindowManager::WindowManager(Window &window, WindowSystemEvents &events, AppController &controller,
                             Render &render, QObject *parent)
    : QObject(parent)
    , m_window(window) {
    QPointer<AppController> owner(&controller);
    window.setCloseHandler([owner] {
        if (owner)
            spawnLogged(owner->handleBackOrExit(), QStringLiteral("closing the window"));
    });
    connect(&window, &Window::activeChanged, this, [&render](bool active) {
        if (active)
            render.resume();
        else
            render.pause();
    });
    connect(&window, &Window::minimized, &controller, &AppController::savePreferencesDebounce);
    connect(&window, &Window::resized, &controller, [&controller](QSize size) {
        controller.deps().store.windowSetting().updateState([size](WindowProps props) {
            props.width = size.width();
            props.height = size.height();
            return props;
        });
    });
    connect(&window, &Window::moved, &controller, [&controller](QPoint topLeft) {
        controller.deps().store.windowSetting().updateState([topLeft](WindowProps props) {
            props.top = topLeft.y();
            props.left = topLeft.x();
            return props;
        });
    });
    connect(&events, &WindowSystemEvents::taskbarCreated, &controller, &AppController::updateTray);
    connect(&events, &WindowSystemEvents::shouldTerminate, &controller, [owner] {
        if (owner)
            spawnLogged(owner->handleExit(), QStringLiteral("leaving at the end of the session"));
    });
}

WindowManager::~WindowManager() {
    m_window.setCloseHandler({});
}

} // namespace tw
