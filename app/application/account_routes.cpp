/*
 * Registers a factory for each account page with the route table, which can then build the page on
 * request. Each factory ignores the route's argument and makes a new page under the parent it is
 * given.
 */
#include "application/account_routes.h"

#include "pages/account/change_password_page.h"
#include "pages/account/login_page.h"
#include "pages/account/register_page.h"
#include "pages/account/reset_password_page.h"

#include "shell/app_routes.h"

namespace tw {

void registerAccountPages(AppRoutes &routes, const ScreenContext &context) {
    // The context is captured by value, here and in the factories below, so they stay usable after
    // the caller's reference is gone. "/" and "/login" share this one factory.
    const auto signIn = [context](const QVariant &, QWidget *parent) -> QWidget * {
        return new LoginPage(context, parent);
    };
    routes.registerPage(QStringLiteral("/"), signIn);
    routes.registerPage(QStringLiteral("/login"), signIn);
    routes.registerPage(QStringLiteral("/register"),
                        [context](const QVariant &, QWidget *parent) -> QWidget * {
                            return new RegisterPage(context, parent);
                        });
    routes.registerPage(QStringLiteral("/reset_password"),
                        [context](const QVariant &, QWidget *parent) -> QWidget * {
                            return new ResetPasswordPage(context, parent);
                        });
    routes.registerPage(QStringLiteral("/change_password"),
                        [context](const QVariant &, QWidget *parent) -> QWidget * {
                            return new ChangePasswordPage(context, parent);
                        });
}

} // namespace tw
