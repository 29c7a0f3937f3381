#pragma once

// Everything the running app is made of, made in start-up order and
// destroyed in reverse: the composition root, the state, the window with its
// navigator, tray, hot keys, links, the controller and its window (ShellUi),
// the exit sequence and the root object. main() makes one after the lock is
// held and the engine preloaded (launch.h).

#include "pages/screen_context.h"
#include "providers/startup_loader.h"

#include <QObject>

#include <memory>
#include <optional>

namespace tw {

class AppController;
class AppLinkServer;
class AppStore;
class Application;
class Connectivity;
class ConfigPersister;
class ControllerParts;
class EngineParams;
class ExitSequence;
class HotKeys;
class LinkManager;
class Navigator;
class OsAppearance;
class ProcessCommandRunner;
class PageClock;
class PageController;
class ShellUi;
class ThemeBinder;
class Tray;
class UpdateLoop;
class Window;
class WindowSystemEvents;

class ChatRuntime;

class AppSession : public QObject {
    Q_OBJECT
public:
    // `links` is the copy holding the lock's; it starts listening after the
    // first frame, with this launch's own link (`ownLink`) queued.
    AppSession(StartupResult startup, AppLinkServer &links, std::optional<QString> ownLink = {},
               QObject *parent = nullptr);
    ~AppSession() override;

    // Wires the window and the system hooks and starts the root object.
    void start();
    // Leaves through the exit sequence (a termination signal); before
    // start() too.
    void leaveOnSignal(int signalNumber);

    Window &window() const { return *m_window; }
    AppStore &store() const { return *m_store; }
    ExitSequence &exitSequence() const { return *m_exit; }

private:
    void applyLocaleAndTheme();
    void installBenchHooks();

    AppLinkServer &m_links;
    std::unique_ptr<ProcessCommandRunner> m_runner;
    // The app's clock for the screens' waits: it outlives the window and
    // every page in it.
    std::unique_ptr<PageClock> m_clock;
    std::unique_ptr<AppStore> m_store;
    std::unique_ptr<ConfigPersister> m_persister;
    std::unique_ptr<EngineParams> m_engineParams;
    std::unique_ptr<UpdateLoop> m_updateLoop;
    std::unique_ptr<OsAppearance> m_appearance;
    std::unique_ptr<ThemeBinder> m_themeBinder;
    std::unique_ptr<Window> m_window;
    Navigator *m_navigator = nullptr; // owned by the window
    std::unique_ptr<Tray> m_tray;
    std::unique_ptr<HotKeys> m_hotKeys;
    std::unique_ptr<WindowSystemEvents> m_windowEvents;
    std::unique_ptr<Connectivity> m_connectivity;
    std::unique_ptr<LinkManager> m_linkManager;
    std::unique_ptr<ExitSequence> m_exit;
    std::unique_ptr<PageController> m_pages;
    std::unique_ptr<ShellUi> m_ui;
    std::unique_ptr<ControllerParts> m_controllerParts;
    std::unique_ptr<AppController> m_controller;
    std::unique_ptr<Application> m_application;
    // The chat pages' web engine and the one screen context.
    std::unique_ptr<ChatRuntime> m_chat;
    ScreenContext m_screens;
    StartupResult m_startup;
};

} // namespace tw
