#pragma once

// Gives the app's routes and the home frame's tabs their screens. Called once
// the controller and the managers exist; a route registered here no longer
// shows its placeholder.

#include "pages/screen_context.h"

#include <QPointF>

#include <functional>

namespace tw {

class AppController;
class AppStore;
class HotKeys;
class PageController;
class ProxySelection;
class ShellUi;

struct ScreenParts {
    // The one screen context; the rest goes as each area takes it.
    const ScreenContext &context;
    AppStore &store;
    AppController &controller;
    ProxySelection &proxies;
    PageController &pages;
    ShellUi &ui;
    // The message layer's offset (MessageManager::setSafeMessageOffset).
    std::function<void(const QPointF &offset)> setSafeMessageOffset;
    // The shell's global hot keys: paused while the hot-key page records one.
    HotKeys *hotKeys = nullptr;
};

void registerScreens(const ScreenParts &parts);

} // namespace tw
