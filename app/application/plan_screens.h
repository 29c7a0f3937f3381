#pragma once

// Gives the plan store its tab and the plan pages their shop context.

namespace tw {

struct ScreenParts;

void registerPlanScreens(const ScreenParts &parts);

} // namespace tw
