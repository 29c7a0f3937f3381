#include "application/screens.h"

#include "application/shell_ui.h"
#include "application/support_wiring.h"
#include "clash/clash_core.h"
#include "pages/chat/open_customer_service.h"
#include "pages/home_page.h"
#include "shell/app_routes.h"
#include "tabs/tools/tools_screens.h"

namespace tw {

void registerScreens(const ScreenParts &parts) {
    appRoutes().registerPage(QString::fromLatin1(AppRoutes::kHomeRoute),
                             [parts](const QVariant &, QWidget *parent) -> QWidget * {
                                 HomePage::Deps deps{parts.store, parts.controller, parts.pages,
                                                     parts.setSafeMessageOffset};
                                 auto *page = new HomePage(std::move(deps), parent);
                                 page->setOutsideLoading(parts.ui.homeLoading());
                                 return page;
                             });
    appRoutes().registerPage(QStringLiteral("/customer_service"),
                             [](const QVariant &, QWidget *parent) -> QWidget * {
                                 return makeCustomerServiceRoutePage(parent);
                             });
    forgetChatDataOnSignOut();
    registerSupportScreens(parts);
    registerToolsTabs(parts.store, parts.controller, toolsEngineOf(clashCore()));
}

} // namespace tw
