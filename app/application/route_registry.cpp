/*
 * Fills two tables with widget factories: the route table with pages and the navigation with tabs.
 * No widget is built during registration; each factory holds its own copy of the ScreenContext and
 * builds under the parent it is given when it is called. What has to survive a rebuilt widget,
 * such as list positions and the dashboard's state, sits in shared pointers that the factories
 * capture. The home factory also records its latest page, which the function returned by
 * registerRoutes uses to open the profiles page.
 */
#include "application/route_registry.h"

#include "l10n/app_localizations.h"
#include "models/route_names.h"
#include "pages/account/change_password_page.h"
#include "pages/account/login_page.h"
#include "pages/account/register_page.h"
#include "pages/account/reset_password_page.h"
#include "pages/chat/open_customer_service.h"
#include "pages/editor/editor_page.h"
#include "pages/home/home_page.h"
#include "pages/screen_context.h"
#include "pages/shop/traffic_detail_page.h"
#include "pages/support/ticket_detail_page.h"
#include "pages/support/ticket_list_page.h"
#include "shell/app_routes.h"
#include "tabs/account/profile_tab.h"
#include "tabs/dashboard/dashboard_controller.h"
#include "tabs/dashboard/dashboard_tab.h"
#include "tabs/dashboard/server_selector.h"
#include "tabs/plans/plans_tab.h"
#include "tabs/profiles/profiles_tab.h"
#include "tabs/tools/connections_tab.h"
#include "tabs/tools/logs_tab.h"
#include "tabs/tools/requests_tab.h"
#include "tabs/tools/resources_tab.h"
#include "ui_support/navigation.h"
#include "widgets/sheets.h"

#include <QPointer>

#include <memory>

namespace tw {

namespace {

// The account pages come first: "/" shows the sign-in page.
void registerAccountRoutes(AppRoutes &table, const ScreenContext &context) {
    // One factory serves both the initial and the login route, so the two cannot drift apart; each
    // call still makes a separate LoginPage.
    const auto signIn = [context](const QVariant &, QWidget *parent) -> QWidget * {
        return new LoginPage(context, parent);
    };
    table.registerPage(routes::kInitial, signIn);
    table.registerPage(routes::kLogin, signIn);
    table.registerPage(routes::kRegister,
                       [context](const QVariant &, QWidget *parent) -> QWidget * {
                           return new RegisterPage(context, parent);
                       });
    table.registerPage(routes::kResetPassword,
                       [context](const QVariant &, QWidget *parent) -> QWidget * {
                           return new ResetPasswordPage(context, parent);
                       });
    table.registerPage(routes::kChangePassword,
                       [context](const QVariant &, QWidget *parent) -> QWidget * {
                           return new ChangePasswordPage(context, parent);
                       });
}

// The support routes: the ticket list and one ticket by its id.
void registerSupportRoutes(AppRoutes &table, const ScreenContext &context) {
    table.registerPage(routes::kTickets, [context](const QVariant &, QWidget *parent) -> QWidget * {
        return new TicketListPage(context, parent);
    });
    table.registerPage(routes::kTicketDetail,
                       [context](const QVariant &id, QWidget *parent) -> QWidget * {
                           // The route's argument is the ticket id: 42, or the text "42", gives
                           // 42, while a missing or non-numeric argument gives 0, and the page is
                           // then made with that id.
                           return new TicketDetailPage(context, id.toLongLong(), parent);
                       });
}

// The tools page's more list: requests, connections, resources and logs.
// The requests and the logs lists reopen where the customer left them, for
// as long as the app runs: the pages made here share one position per list.
void registerToolsTabs(Navigation &tabs, const ScreenContext &context) {
    // The factories copy the pointer, not the number, so a position stored through it by one tab
    // is there for the next one built. Both lists start at 0, and each has its own pointer so that
    // scrolling one does not move the other.
    const RememberedPosition requestsPosition = std::make_shared<double>(0);
    const RememberedPosition logsPosition = std::make_shared<double>(0);
    tabs.registerTab(PageLabel::requests,
                     [context, requestsPosition](QWidget *parent) -> QWidget * {
                         return new RequestsTab(context, requestsPosition, parent);
                     });
    tabs.registerTab(PageLabel::connections, [context](QWidget *parent) -> QWidget * {
        return new ConnectionsTab(context, parent);
    });
    tabs.registerTab(PageLabel::resources, [context](QWidget *parent) -> QWidget * {
        return new Resources(context, parent);
    });
    tabs.registerTab(PageLabel::logs, [context, logsPosition](QWidget *parent) -> QWidget * {
        return new LogsTab(context, logsPosition, parent);
    });
}

} // namespace

// The tables keep the factories after this call returns, so the lambdas must capture context by
// value; a captured reference would depend on the caller's object. Each call makes a new home slot
// and new dashboard state, and a function returned earlier goes on following the slot of its own
// call.
std::function<void()> registerRoutes(const ScreenContext &context) {
    AppRoutes &table = appRoutes();
    registerAccountRoutes(table, context);

    // The latest home page: the profiles page opens over it.
    auto home = std::make_shared<QPointer<HomePage>>();
    // The shared pointer gives this factory and the returned function the same slot, and the
    // QPointer in it turns null by itself when the page is destroyed. A newer home page replaces
    // the older one in the slot even if both exist for a while.
    table.registerPage(routes::kHome,
                       [context, home](const QVariant &, QWidget *parent) -> QWidget * {
                           auto *page = new HomePage(context, parent);
                           page->setOutsideLoading(context.shell.homeLoading());
                           *home = page;
                           return page;
                       });
    table.registerPage(routes::kEditor, [context](const QVariant &, QWidget *parent) -> QWidget * {
        // This route sets just the title and leaves the other options at their defaults; its
        // argument is not used.
        EditorPage::Options options;
        options.title = QString::fromUtf8(EditorPage::kRouteTitle);
        return new EditorPage(context, std::move(options), parent);
    });
    table.registerPage(routes::kCustomerService,
                       [context](const QVariant &, QWidget *parent) -> QWidget * {
                           return makeCustomerServiceRoutePage(context, parent);
                       });
    registerSupportRoutes(table, context);
    table.registerPage(routes::kTrafficDetail,
                       [context](const QVariant &, QWidget *parent) -> QWidget * {
                           return new TrafficDetailPage(context, parent);
                       });

    Navigation &tabs = navigation();
    // The dashboard; its server sheet remembers its group and offsets, and
    // its controller what it loads and the notice it has still to pop, for
    // as long as the app runs, across every dashboard built.
    auto sheetMemory = std::make_shared<ServerSheetMemory>();
    // Made once, before any dashboard exists, so the tabs built later find the same controller
    // instead of starting from nothing.
    auto dashboard = std::make_shared<DashboardController>(context);
    tabs.registerTab(PageLabel::dashboard,
                     [context, sheetMemory, dashboard](QWidget *parent) -> QWidget * {
                         // The tab is given the objects and not the shared pointers, so it does
                         // not keep them alive: the captures of this factory do, and a tab must
                         // not use them after the factory is gone.
                         return new DashboardTab(context, *sheetMemory, *dashboard, parent);
                     });
    tabs.registerTab(PageLabel::plans, [context](QWidget *parent) -> QWidget * {
        return new PlansTab(context, parent);
    });
    tabs.registerTab(PageLabel::profile, [context](QWidget *parent) -> QWidget * {
        return new ProfileTab(context, parent);
    });
    registerToolsTabs(tabs, context);

    return [context, home] {
        HomePage *page = home->data();
        // Null before the first home page is made and again once the latest one is destroyed; the
        // call then does nothing, and no ProfilesTab is made.
        if (!page)
            return;
        // The title goes in as a function, so its text is looked up when that function is called
        // and not fixed at this point.
        showExtendPage(page, new ProfilesTab(context), [] { return appLocalizations().profile(); });
    };
}

} // namespace tw
