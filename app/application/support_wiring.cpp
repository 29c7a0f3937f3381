/*
 * Builds the services and callbacks that the support pages and the account tab work with, and
 * registers those screens. The ticket detail page and the account tab receive copies of the same
 * base services, to which the tab adds its own way of resetting the routes. A further copy is kept
 * in a function-local static, because openNoticeCentre is given only a widget;
 * registerSupportScreens must therefore run before it. The store and the services are held by
 * pointer and must outlive the screens.
 */
#include "application/support_wiring.h"

#include "application/screens.h"
#include "pages/chat/open_customer_service.h"
#include "pages/shop/plan_detail_page.h"
#include "pages/support/notice_page.h"
#include "pages/support/ticket_detail_page.h"
#include "pages/support/ticket_list_page.h"
#include "tabs/orders_tab.h"
#include "tabs/profile/profile_tab.h"
#include "tabs/tools/tools_screens.h"

#include "common/page_clock.h"
#include "controller/app_controller.h"
#include "log/spawn_logged.h"
#include "models/panel_shop.h"
#include "panel/api_service.h"
#include "panel/config_service.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "shell/app_routes.h"
#include "shell/placeholder_page.h"
#include "shell/web_url.h"
#include "system/preferences.h"
#include "ui_support/navigation.h"
#include "widgets/base_navigator.h"
#include "widgets/navigator.h"
#include "widgets/scaffold.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>

#include <memory>

namespace tw {

namespace {

// resetTo is not set here, since it needs a widget to start from; the account tab's factory fills
// it in on its own copy.
SupportServices baseServices(const ScreenParts &parts) {
    SupportServices s;
    s.api = parts.context.api;
    s.config = parts.context.config;
    s.clock = parts.context.clock;
    s.account = &parts.store.account();
    s.preferences = parts.context.preferences;
    s.updateTray = parts.context.shell.updateTray;
    return s;
}

// For callers that want no result: whatever the route answers is discarded, and the route's name
// serves as the label for the log.
void pushRoute(const QWidget *from, const QString &route) {
    QCoro::Task<std::optional<std::any>> pushing = appRoutes().push(from, route);
    spawnLogged(ignoringResult(std::move(pushing)), route);
}

ProfileTabHooks profileHooks(const ScreenParts &parts) {
    ProfileTabHooks hooks;
    AppStore *store = &parts.store;
    QPointer<AppController> controller(&parts.controller);
    // The position is looked up at each call because the items come from a derived state that can
    // change. With dashboard, plans and profile in that order it answers 1; without a plans item
    // it answers nothing, so callers must handle that case.
    hooks.plansPageIndex = [store]() -> std::optional<int> {
        const QList<NavigationItem> items = store->derived().homeState().get().navigationItems;
        for (int i = 0; i < items.size(); ++i)
            if (items[i].label == PageLabel::plans)
                return i;
        return std::nullopt;
    };
    hooks.toPage = [controller](int index) {
        if (controller)
            controller->toPage(index);
    };
    const ScreenContext &context = parts.context;
    hooks.openPlanDetail = [context](const QWidget *from, const PlanDetail &plan) {
        PlanDetailPage::open(from, plan, context);
    };
    // No parent is passed, so the caller has to place the new tab in a widget tree or delete it.
    hooks.makeOrders = [context] { return new OrdersTab(context); };
    AppController *tools = &parts.controller;
    HotKeys *hotKeys = parts.hotKeys;
    // Both pointers are dereferenced when the hook runs, not when it is made, so the store and the
    // controller must still exist then. hotKeys is passed on as it is and may be null.
    hooks.makeTools = [store, tools, hotKeys] { return makeToolsTab(*store, *tools, hotKeys); };
    hooks.openCustomerService = [](const QWidget *from, const UserInfo &user,
                                   const SubscribeInfo &subscribe) {
        openCustomerService(from, user, subscribe);
    };
    hooks.push = [](const QWidget *from, const QString &route) { pushRoute(from, route); };
    hooks.openUrl = [](const QUrl &url) { return openWebUrl(url, QStringLiteral("account tab")); };
    hooks.nowSeconds = [] { return QDateTime::currentSecsSinceEpoch(); };
    return hooks;
}

// Made at first use and returned by mutable reference, so that registerSupportScreens can fill it.
// Until then it holds default-constructed services.
SupportServices &noticeServices() {
    static SupportServices services;
    return services;
}

} // namespace

void registerSupportScreens(const ScreenParts &parts) {
    const SupportServices services = baseServices(parts);
    noticeServices() = services;
    const ScreenContext &context = parts.context;
    appRoutes().registerPage(QStringLiteral("/tickets"),
                             [context](const QVariant &, QWidget *parent) -> QWidget * {
                                 return new TicketListPage(context, parent);
                             });
    appRoutes().registerPage(QStringLiteral("/ticket_detail"),
                             [services](const QVariant &id, QWidget *parent) -> QWidget * {
                                 // The route's argument carries the ticket id. toLongLong answers
                                 // 0 when the variant holds nothing convertible, and the page is
                                 // then made with id 0.
                                 return new TicketDetailPage(id.toLongLong(), services, parent);
                             });
    const ProfileTabHooks hooks = profileHooks(parts);
    navigation().registerTab(PageLabel::profile, [services, hooks](QWidget *parent) -> QWidget * {
        // Copied for each tab, because the captured services are const inside this lambda and
        // resetTo must belong to one particular tab.
        SupportServices own = services;
        // Signing out leaves for "/" alone on the navigator that holds the tab.
        auto holder = std::make_shared<QPointer<QWidget>>();
        // The tab needs this callback in its constructor, before its own address is known, so the
        // callback reads a shared box that is filled right after construction. Until then, and
        // again once the tab is destroyed, the box is empty and a reset does nothing.
        own.resetTo = [holder](const QString &route) {
            if (!*holder)
                return;
            QCoro::Task<std::optional<std::any>> resetting =
                appRoutes().resetTo(holder->data(), route);
            spawnLogged(ignoringResult(std::move(resetting)), route);
        };
        auto *tab = new ProfileTab(own, hooks, parent);
        *holder = tab;
        return tab;
    });
}

void openNoticeCentre(const QWidget *from) {
    NoticePage::open(from, noticeServices());
}

} // namespace tw
