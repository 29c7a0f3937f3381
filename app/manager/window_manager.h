#pragma once

// The main window's events into the app: closing asks the controller (hide
// with "minimize on exit", else leave), focus resumes and blur pauses the
// rendering, minimising saves the settings soon, and the end of a move or a
// resize goes into the window settings. The window system's "task bar made
// again" sets the tray up again; "the session ends" leaves the app.

#include <QObject>

namespace tw {

class AppOps;
class AppStore;
class RunControl;
class SettingsSaver;
class Render;
class Window;
class WindowSystemEvents;

class WindowManager : public QObject {
    Q_OBJECT
public:
    WindowManager(Window &window, WindowSystemEvents &events, AppStore &store, AppOps &appOps,
                  RunControl &runControl, SettingsSaver &saver, Render &render,
                  QObject *parent = nullptr);
    ~WindowManager() override;

private:
    Window &m_window;
};

} // namespace tw
