#pragma once

// The account pages' context over the running app's objects: the panel
// client, the preferences, the store, the controller (tray, update dialog)
// and the root navigator; "/" waits for the controller's start-up before it
// signs in.

#include "pages/account/account_page_context.h"
#include "pages/screen_context.h"

namespace tw {

class Navigator;

AccountPageContext makeAccountPageContext(const ScreenContext &screens, Navigator &navigator);

} // namespace tw
