#include "application/screens.h"

#include "application/shell_ui.h"
#include "pages/home_page.h"
#include "panel/api_service.h"
#include "panel/config_service.h"
#include "shell/app_routes.h"
#include "system/preferences.h"
#include "tabs/dashboard/dashboard_tab.h"
#include "ui_support/navigation.h"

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

    // The dashboard. Its notice centre, plan detail, proxies view and
    // network rows are other areas' pages: until they are registered here
    // the dashboard shows their placeholders.
    navigation().registerTab(PageLabel::dashboard, [parts](QWidget *parent) -> QWidget * {
        DashboardDeps deps{parts.store, parts.controller, apiService(), configService()};
        deps.preferences = &preferences();
        return new DashboardTab(std::move(deps), parent);
    });
}

} // namespace tw
