#pragma once

// Gives the account routes their screens: "/" and "/login" (sign-in),
// "/register", "/reset_password" and "/change_password".

namespace tw {

class AppRoutes;
struct ScreenContext;

void registerAccountPages(AppRoutes &routes, const ScreenContext &context);

} // namespace tw
