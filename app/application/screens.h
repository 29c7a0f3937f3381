#pragma once

// Gives the app's routes and the home frame's tabs their screens. Called once
// the controller and the managers exist; a route registered here no longer
// shows its placeholder.

#include "pages/screen_context.h"

namespace tw {

class AppController;
class AppStore;
class HotKeys;
class ShellUi;

struct ScreenParts {
    // The one screen context; the rest goes as each area takes it.
    const ScreenContext &context;
    AppStore &store;
    AppController &controller;
    // The window: the profiles page opens over the home page through it.
    ShellUi &ui;
    // The shell's global hot keys: paused while the hot-key page records one.
    HotKeys *hotKeys = nullptr;
};

void registerScreens(const ScreenParts &parts);

} // namespace tw
