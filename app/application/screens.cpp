#include "application/screens.h"

#include "application/shell_ui.h"
#include "application/support_wiring.h"
#include "clash/clash_core.h"
#include "controller/app_controller.h"
#include "models/clash_runtime.h"
#include "pages/chat/open_customer_service.h"
#include "pages/home_page.h"
#include "panel/api_service.h"
#include "panel/config_service.h"
#include "shell/app_routes.h"
#include "system/preferences.h"
#include "tabs/dashboard/dashboard_tab.h"
#include "tabs/tools/tools_screens.h"
#include "ui_support/navigation.h"

namespace tw {

namespace {

// The server sheet's latency test until the proxies view's group test is
// wired here: the group's proxies one after another, each shown as testing
// (0) until its answer is stored.
QCoro::Task<void> testGroupOneByOne(AppController *controller, Group group) {
    const QString url = controller->getRealTestUrl(group.testUrl);
    for (const Proxy &proxy : group.all) {
        controller->setDelay(Delay{proxy.name, url, 0});
        QCoro::Task<Delay> testing = clashCore().getDelay(url, proxy.name);
        const Delay delay = co_await testing;
        controller->setDelay(delay);
    }
}

} // namespace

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

    // The dashboard. Its plan detail, proxies view and network rows are
    // other areas' pages: until they are wired here the dashboard shows
    // their placeholders.
    navigation().registerTab(PageLabel::dashboard, [parts](QWidget *parent) -> QWidget * {
        DashboardDeps deps{parts.store, parts.controller, apiService(), configService()};
        deps.preferences = &preferences();
        deps.openNotices = [](QWidget *from) { openNoticeCentre(from); };
        AppController *controller = &parts.controller;
        deps.delayTest = [controller](const Group &group) {
            return testGroupOneByOne(controller, group);
        };
        return new DashboardTab(std::move(deps), parent);
    });
}

} // namespace tw
