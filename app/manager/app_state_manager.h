#pragma once

// The app's lifecycle and the system's appearance into the app: when the app
// is paused or inactive the settings are saved and the rendering pauses;
// when it is active or hidden again the rendering resumes, as it does on any
// pointer movement over the window. A change of the system's light or dark
// appearance reaches the state (AppOps::updateBrightness).

#include <QObject>
#include <QPointer>

namespace tw {

class AppOps;
class SettingsSaver;
class OsAppearance;
class Render;
class Window;

class AppStateManager : public QObject {
    Q_OBJECT
public:
    // `appearance` none: the brightness is not followed.
    AppStateManager(AppOps &appOps, SettingsSaver &saver, Window &window, Render &render,
                    OsAppearance *appearance, QObject *parent = nullptr);

    // What a change of the application's state does.
    void applicationStateChanged(Qt::ApplicationState state);

private:
    AppOps &m_appOps;
    SettingsSaver &m_saver;
    Render &m_render;
    QPointer<OsAppearance> m_appearance;
};

} // namespace tw
