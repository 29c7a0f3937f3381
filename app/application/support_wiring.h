#pragma once

// The account tab and the support pages over the running app's objects:
// "/tickets", "/ticket_detail" and the tab of the "My" item. Entries that
// lead to screens other areas build show placeholders until those exist.

class QWidget;

namespace tw {

struct ScreenParts;

void registerSupportScreens(const ScreenParts &parts);

// The notice centre over `from` (the dashboard's bell).
void openNoticeCentre(const QWidget *from);

} // namespace tw
