#pragma once

// How the app reaches the pages of this area: the navigation table's
// requests, connections, resources and logs rows get their views, and the
// account tab makes the tools page here.

#include "tabs/tools/tools_engine.h"
#include "tabs/tools/tools_tab.h"

namespace tw {

class AppController;
class AppStore;
class HotKeys;

void registerToolsTabs(AppStore &store, AppController &controller, ToolsEngine engine);

// The settings pages the tools page opens. With the shell's `hotKeys` the
// hot-key page pauses them while it records one and shows refusals.
ToolsTab::SettingsPages toolsSettingsPages(AppStore &store, AppController &controller,
                                           HotKeys *hotKeys = nullptr);

ToolsTab *makeToolsTab(AppStore &store, AppController &controller, HotKeys *hotKeys = nullptr,
                       QWidget *parent = nullptr);

} // namespace tw
