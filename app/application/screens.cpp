#include "application/screens.h"

#include "application/plan_screens.h"
#include "application/shell_ui.h"
#include "pages/home_page.h"
#include "shell/app_routes.h"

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
    registerPlanScreens(parts);
}

} // namespace tw
