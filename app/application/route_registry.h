#pragma once

// The one place where screens are registered: every route of the app's
// route table gets its page here (appRoutes().registerPage, by the names in
// models/route_names.h) and every page of the home frame's navigation its
// view (navigation().registerTab). Called once, when the screen context
// exists and before "/" is first built; a route or tab registered here no
// longer shows its placeholder. docs/screens.md says how a screen is added.

#include <functional>

namespace tw {

struct ScreenContext;

// Registers every route page and every home-frame tab, each made with
// `context`, and answers what opens the profiles page over the latest home
// page (the controller's window opens it: ShellUi::setProfilesOpener).
[[nodiscard]] std::function<void()> registerRoutes(const ScreenContext &context);

} // namespace tw
