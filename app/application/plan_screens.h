#pragma once

// Gives the plan store its tab.

namespace tw {

struct ScreenParts;

void registerPlanScreens(const ScreenParts &parts);

} // namespace tw
