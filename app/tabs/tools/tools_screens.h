#pragma once

// How the app reaches the pages of this area: the navigation table's
// requests, connections, resources and logs rows get their views, and the
// account tab makes the tools page here.

#include "tabs/tools/tools_engine.h"
#include "tabs/tools/tools_tab.h"

namespace tw {

class AppController;
class AppStore;
struct ScreenContext;

void registerToolsTabs(AppStore &store, AppController &controller, ToolsEngine engine);

// The settings pages the tools page opens, each made with `context`.
ToolsTab::SettingsPages toolsSettingsPages(const ScreenContext &context);

ToolsTab *makeToolsTab(const ScreenContext &context, QWidget *parent = nullptr);

} // namespace tw
