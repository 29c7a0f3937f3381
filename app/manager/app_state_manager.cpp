/*
 * Reacts to application state, pointer and system appearance signals: it saves settings, pauses or
 * resumes rendering and passes on brightness changes. The constructor makes the connections, and
 * the work then happens in the handlers.
 */
#include "manager/app_state_manager.h"

#include "controller/app_ops.h"
#include "controller/settings_saver.h"
#include "log/spawn_logged.h"
#include "shell/window.h"
#include "ui_support/os_appearance.h"
#include "ui_support/render.h"

#include <QGuiApplication>

namespace tw {

AppStateManager::AppStateManager(AppOps &appOps, SettingsSaver &saver, Window &window,
                                 Render &render, OsAppearance *appearance, QObject *parent)
    : QObject(parent)
    , m_appOps(appOps)
    , m_saver(saver)
    , m_render(render)
    , m_appearance(appearance) {
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &AppStateManager::applicationStateChanged);
    // Resumes drawing when the pointer moves, even if the application is still inactive and
    // rendering was paused for that.
    connect(&window, &Window::pointerMoved, this, [this] { m_render.resume(); });
    if (appearance)
        connect(appearance, &OsAppearance::changed, this, [this] {
            if (m_appearance)
                m_appOps.updateBrightness(m_appearance->brightness());
        });
}

void AppStateManager::applicationStateChanged(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationSuspended:
    case Qt::ApplicationInactive:
        // Nothing here waits for the save to finish; a failure ends up in the log.
        spawnLogged(ignoringResult(m_saver.savePreferences()),
                    QStringLiteral("saving the settings"));
        m_render.pause();
        break;
    // Hidden resumes just as active does; only the two states above pause.
    case Qt::ApplicationHidden:
    case Qt::ApplicationActive:
        m_render.resume();
        break;
    }
}

} // namespace tw
