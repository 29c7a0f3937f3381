#pragma once

// When the panel refuses the sign-in token of a signed-in request (the
// session expired, or the account was signed out elsewhere), the app signs
// out as Logout does, opens the sign-in page and says why: without this the
// pages would keep failing with no way back to the sign-in page.

#include "pages/account/account_services.h"

#include <functional>

namespace tw {

// From now on, for as long as `services.api` lives: each refused session
// turns automatic sign-in off (the e-mail address and password stay
// remembered), updates the tray, resets the routes to "/" and then hands the
// panel's reason to `showReason`.
void endRefusedSessions(const AccountServices &services,
                        std::function<void(const QString &reason)> showReason);

} // namespace tw
