#pragma once

// The account tab and the support pages over the running app's objects:
// "/tickets", "/ticket_detail" and the tab of the "My" item. The notice
// centre is not a route: the dashboard's bell opens it with
// NoticePage::open(from, context).

namespace tw {

struct ScreenParts;

void registerSupportScreens(const ScreenParts &parts);

} // namespace tw
