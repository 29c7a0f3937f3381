#pragma once

// The app's root object: it arms the two periodic tasks, makes the managers
// once in their order (window, tray, hot keys, system proxy, lifecycle,
// engine, connectivity, then the message layer), shows the window with the
// first route ("/") at once, without waiting for the engine, and follows the
// language and the theme. After the first drawn frame it starts what the
// first window does not need (the connectivity watch, the hot keys, the
// app-link server), then runs the controller's start-up, then the app-link
// listener and the panel's host discovery (both skipped when the start-up
// fails). Until the start-up has completed (the store's Init state, set by
// the controller at its end) controls that need it stay held: the tray's
// switch rows, the hot keys other than show or hide, the sign-in.
// stop() is the tear-down: timers cancelled, app links no longer heard;
// leaving the app is the controller's handleExit.

#include "models/config.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace tw {

class ApiService;
class AppStore;
class AppUi;
class ControllerParts;
class ClashCore;
class ClashMessage;
class ClashService;
class Connectivity;
class ConnectivityManager;
class Debouncer;
class HotKeyManager;
class HotKeys;
class LinkManager;
class MessageManager;
class Navigator;
class OsAppearance;
class PeriodicTasks;
class ProxyPlugin;
class Render;
class ThemeBinder;
class Tray;
class Window;
class WindowSystemEvents;

class Application : public QObject {
    Q_OBJECT
public:
    struct Parts {
        AppStore &store;
        ControllerParts &controller;
        // The controller's window (its transient messages and dialogs).
        AppUi &ui;
        Window &window;
        Navigator &navigator;
        Tray &tray;
        HotKeys &hotKeys;
        WindowSystemEvents &windowEvents;
        Connectivity &connectivity;
        LinkManager &links;
        ProxyPlugin &proxy;
        ClashMessage &messages;
        ClashCore &core;
        Debouncer &debouncer;
        Render &render;
        // None where there is no such part (tests).
        ClashService *link = nullptr;
        OsAppearance *appearance = nullptr;
        ApiService *panel = nullptr;
        ThemeBinder *themeBinder = nullptr;
        // The controller's start-up (StartUp::init when not set).
        std::function<QCoro::Task<void>()> initController = {};
        // The panel's host discovery (InitService::initApp).
        std::function<QCoro::Task<void>()> initPanel = {};
        // Completes after the window's next drawn frame (nextPaintOf when not set).
        std::function<QCoro::Task<void>()> nextFrame = {};
        // Starts the app-link server (after the first frame; none in tests).
        std::function<void()> listenForLinks = {};
        // The language and theme were applied again (after a change).
        std::function<void(const AppSettingProps &, const ThemeProps &)> applyLocaleAndTheme = {};
    };

    explicit Application(Parts parts, QObject *parent = nullptr);
    ~Application() override;

    // Arms the tasks, makes the managers, shows the window with "/" and
    // schedules the start-up after the first frame. Once.
    void start();
    // The start-up after the first frame (start() runs it by itself).
    [[nodiscard]] QCoro::Task<void> afterFirstFrame();
    void stop();

    PeriodicTasks &tasks() const { return *m_tasks; }
    MessageManager *messageManager() const { return m_messageManager; }
    // The managers in the order they were made.
    const QList<QObject *> &managers() const { return m_managers; }
    // Set once the start-up after the first frame has ended (or failed).
    bool startupEnded() const { return m_startupEnded; }
    // Whether firstFrameShown has been sent.
    bool firstFrameDone() const { return m_firstFrameDone; }

signals:
    // The window's first frame has been drawn; the start-up after it follows.
    void firstFrameShown();
    void startupFinished(bool succeeded);

private:
    // The heap grows in its usual steps again (platform/startup_heap.h).
    static void endStartupHeap();
    void makeManagers();
    void followLocaleAndTheme();
    // What the first window does not need, started after its first frame.
    void startSystemHooks();

    Parts m_parts;
    PeriodicTasks *m_tasks;
    MessageManager *m_messageManager = nullptr;
    HotKeyManager *m_hotKeyManager = nullptr;
    ConnectivityManager *m_connectivityManager = nullptr;
    QList<QObject *> m_managers;
    bool m_started = false;
    bool m_startupEnded = false;
    bool m_firstFrameDone = false;
};

} // namespace tw
