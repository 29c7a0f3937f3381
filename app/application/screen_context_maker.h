#pragma once

// Makes the one screen context of the running app from its objects: the
// store, the controller's facades, the process-wide panel client, remote
// configuration, preferences and file dialogs, the app's clock, the route
// table's actions and the window's offers. The application session makes it
// once, before any screen is registered, and keeps it for its life.

#include "pages/screen_context.h"

namespace tw {

class AppController;
class ChatRuntime;
class Application;
class ControllerParts;
class HotKeys;
class Navigator;
class PageClock;
class PageController;
class ShellUi;

ScreenContext makeScreenContext(AppStore &store, ControllerParts &parts, AppController &controller,
                                Application &application, ShellUi &ui, PageController &pages,
                                Navigator &root, HotKeys *hotKeys, PageClock &clock,
                                ChatRuntime &chat);

} // namespace tw
