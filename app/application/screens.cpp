/*
 * Connects route names and the dashboard tab to factories that build their screens on demand. Each
 * factory holds its own copy of the ScreenContext, so it can run long after registerScreens has
 * returned and its ScreenParts is gone. The home route and the profiles opener also share a
 * guarded pointer to the latest home page. Support, tools and plan screens are left to their own
 * register functions.
 */
#include "application/screens.h"

#include "application/plan_screens.h"
#include "application/shell_ui.h"
#include "application/support_wiring.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "models/clash_runtime.h"
#include "pages/chat/open_customer_service.h"
#include "pages/editor/editor_page.h"
#include "pages/home_page.h"
#include "pages/shop/traffic_detail_page.h"
#include "pages/support/notice_page.h"
#include "providers/account_states.h"
#include "providers/app_store.h"
#include "shell/app_routes.h"
#include "tabs/profiles/profiles_tab.h"
#include "tabs/tools/tools_screens.h"
#include "widgets/sheets.h"

#include "shell/app_routes.h"
#include "tabs/dashboard/dashboard_tab.h"
#include "tabs/dashboard/server_selector.h"
#include "tabs/tools/tools_screens.h"
#include "ui_support/navigation.h"
#include <QPointer>

namespace tw {

// `context` below is a reference, but capturing it by value copies the whole object it refers to.
// Capturing `parts` by reference instead would leave the factories with a dangling reference.
void registerScreens(const ScreenParts &parts) {
    // The latest home page: the profiles page opens over it.
    const ScreenContext &context = parts.context;
    // The home factory writes this box and the profiles opener reads it. The shared_ptr keeps the
    // box alive while either lambda exists, and the QPointer inside clears itself when the page is
    // destroyed. If two home pages are built in turn, the later one counts.
    auto home = std::make_shared<QPointer<HomePage>>();
    appRoutes().registerPage(QString::fromLatin1(AppRoutes::kHomeRoute),
                             [context, home](const QVariant &, QWidget *parent) -> QWidget * {
                                 auto *page = new HomePage(context, parent);
                                 // ShellUi::setHomeLoading reaches only pages already in the
                                 // navigator, so a page built while loading is under way has to
                                 // read the flag itself.
                                 page->setOutsideLoading(context.shell.homeLoading());
                                 *home = page;
                                 return page;
                             });
    appRoutes().registerPage(QStringLiteral("/editor"),
                             [context](const QVariant &, QWidget *parent) -> QWidget * {
                                 EditorPage::Options options;
                                 options.title = QString::fromUtf8(EditorPage::kRouteTitle);
                                 return new EditorPage(context, std::move(options), parent);
                             });
    parts.ui.setProfilesOpener([context, home] {
        HomePage *page = home->data();
        // Before the first home page is built, or after the latest one is destroyed, the request
        // is dropped silently.
        if (!page)
            return;
        // Each opening makes a new ProfilesTab. The title is passed as a function, so its text is
        // looked up when asked for and not at registration.
        showExtendPage(page, new ProfilesTab(context), [] { return appLocalizations().profile(); });
    });
    appRoutes().registerPage(QStringLiteral("/customer_service"),
                             [context](const QVariant &, QWidget *parent) -> QWidget * {
                                 return makeCustomerServiceRoutePage(context, parent);
                             });
    registerSupportScreens(parts);
    registerToolsTabs(parts.context);
    appRoutes().registerPage(
        QStringLiteral("/traffic_detail"), [context](const QVariant &, QWidget *parent) {
            // The cast makes the lambda return QWidget *, as the trailing return types do in the
            // other factories.
            return static_cast<QWidget *>(new TrafficDetailPage(context, parent));
        });

    // The dashboard; its server sheet remembers its group and offsets for as
    // long as the app runs, across every dashboard built.
    auto sheetMemory = std::make_shared<ServerSheetMemory>();
    navigation().registerTab(PageLabel::dashboard,
                             [context, sheetMemory](QWidget *parent) -> QWidget * {
                                 // The lambda owns a share of the memory, so it outlives
                                 // registerScreens, and each dashboard is given the same object.
                                 return new DashboardTab(context, *sheetMemory, parent);
                             });
    registerPlanScreens(parts);
}

} // namespace tw
