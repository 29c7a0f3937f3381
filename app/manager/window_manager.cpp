/*
 * Connects the window's and the window system's events to the controller, the settings and the
 * renderer. All the wiring is done in the constructor, and later events go straight to the objects
 * captured there. Closing differs from the rest: it is a handler stored in the window, not a
 * signal, so the destructor has to take it back.
 */
#include "manager/window_manager.h"

#include "controller/app_ops.h"
#include "controller/run_control.h"
#include "controller/settings_saver.h"
#include "log/spawn_logged.h"
#include "providers/app_store.h"
#include "shell/window.h"
#include "shell/window_system_events.h"
#include "ui_support/render.h"

#include <QPointer>

namespace tw {

WindowManager::WindowManager(Window &window, WindowSystemEvents &events, AppStore &store,
                             AppOps &appOps, RunControl &runControl, SettingsSaver &saver,
                             Render &render, QObject *parent)
    : QObject(parent)
    , m_window(window) {
    // The close and session-end handlers check this pointer, because either may fire once AppOps
    // is gone.
    QPointer<AppOps> owner(&appOps);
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
    connect(&window, &Window::minimized, &saver, &SettingsSaver::savePreferencesDebounce);
    connect(&window, &Window::resized, this, [&store](QSize size) {
        // Only the size fields of the copy change, so the stored position is kept.
        store.windowSetting().updateState([size](WindowProps props) {
            props.width = size.width();
            props.height = size.height();
            return props;
        });
    });
    connect(&window, &Window::moved, this, [&store](QPoint topLeft) {
        // The position alone changes here: a move to x 40, y 25 stores left 40 and top 25.
        store.windowSetting().updateState([topLeft](WindowProps props) {
            props.top = topLeft.y();
            props.left = topLeft.x();
            return props;
        });
    });
    connect(&events, &WindowSystemEvents::taskbarCreated, &runControl, &RunControl::updateTray);
    connect(&events, &WindowSystemEvents::shouldTerminate, &appOps, [owner] {
        if (owner)
            spawnLogged(owner->handleExit(), QStringLiteral("leaving at the end of the session"));
    });
}

// The reference must still be valid here, so the window has to outlive this manager.
WindowManager::~WindowManager() {
    m_window.setCloseHandler({});
}

} // namespace tw
