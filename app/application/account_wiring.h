#pragma once

// The account pages' screen context: the app's one context, except that
// their resetTo replaces every page of the window's root navigator, whoever
// asks. A sign-in opens "/home" and a sign-out "/" there, also when the page
// that asked is gone (a password change answered after its page was left),
// so the account controllers ask from no page.

#include "pages/screen_context.h"

namespace tw {

class Navigator;

ScreenContext accountScreenContext(const ScreenContext &screens, Navigator &root);

} // namespace tw
