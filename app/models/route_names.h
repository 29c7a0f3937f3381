#pragma once

// The names of the app's routes, spelt once: every screen, the route
// registry (application/route_registry.h) and the route table
// (AppRoutes::table() in shell/app_routes.h, which says what argument each
// takes) use these. They live with the data, below the shell, because the
// screens' widget-free controllers open routes too (a sign-in leads to
// "/home", a sign-out to "/").
//
//     auto opening = context.routes.open(this, routes::kTicketDetail, QVariant(ticket.id));

#include <QLatin1String>

namespace tw::routes {

// The sign-in page: the first page shown, and where a sign-out or a
// password change leads.
inline constexpr QLatin1String kInitial("/");
// The sign-in page again, by its own name.
inline constexpr QLatin1String kLogin("/login");
// The customer's frame after signing in.
inline constexpr QLatin1String kHome("/home");
inline constexpr QLatin1String kRegister("/register");
inline constexpr QLatin1String kResetPassword("/reset_password");
inline constexpr QLatin1String kChangePassword("/change_password");
inline constexpr QLatin1String kCustomerService("/customer_service");
inline constexpr QLatin1String kTickets("/tickets");
// One ticket's conversation; takes the ticket's id, an integer.
inline constexpr QLatin1String kTicketDetail("/ticket_detail");
inline constexpr QLatin1String kTrafficDetail("/traffic_detail");
inline constexpr QLatin1String kEditor("/editor");

} // namespace tw::routes
