#pragma once

// Gives the account routes their screens: "/" and "/login" (sign-in),
// "/register", "/reset_password" and "/change_password".

namespace tw {

class AppRoutes;
struct AccountPageContext;

void registerAccountPages(AppRoutes &routes, const AccountPageContext &context);

} // namespace tw
