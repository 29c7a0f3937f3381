#pragma once

// How the app reaches the pages of this area: the navigation table's
// requests, connections, resources and logs rows get their views, each made
// with the app's screen context; the requests and logs pages made there
// reopen where the last one was left. (The account tab makes the tools page
// itself: new ToolsTab(context).)

namespace tw {

struct ScreenContext;

void registerToolsTabs(const ScreenContext &context);

} // namespace tw
