#include "application/screens.h"

#include "application/plan_screens.h"
#include "application/shell_ui.h"
#include "application/support_wiring.h"
#include "clash/clash_core.h"
#include "controller/app_controller.h"
#include "controller/proxy_selection.h"
#include "l10n/app_localizations.h"
#include "models/clash_runtime.h"
#include "pages/chat/open_customer_service.h"
#include "pages/editor/editor_page.h"
#include "pages/home_page.h"
#include "pages/shop/plan_detail_page.h"
#include "pages/shop/traffic_detail_page.h"
#include "providers/account_states.h"
#include "providers/app_store.h"
#include "shell/app_routes.h"
#include "tabs/profiles/profiles_tab.h"
#include "tabs/proxies/proxies_tab.h"
#include "tabs/settings/network_items.h"
#include "tabs/tools/tools_screens.h"
#include "widgets/sheets.h"

#include "panel/api_service.h"
#include "panel/config_service.h"
#include "shell/app_routes.h"
#include "system/preferences.h"
#include "tabs/dashboard/dashboard_tab.h"
#include "tabs/tools/tools_screens.h"
#include "ui_support/navigation.h"
#include <QPointer>
#include <QVBoxLayout>

namespace tw {

void registerScreens(const ScreenParts &parts) {
    // The latest home page: the profiles page opens over it.
    auto home = std::make_shared<QPointer<HomePage>>();
    appRoutes().registerPage(QString::fromLatin1(AppRoutes::kHomeRoute),
                             [parts, home](const QVariant &, QWidget *parent) -> QWidget * {
                                 HomePage::Deps deps{parts.store, parts.controller, parts.proxies,
                                                     parts.pages, parts.setSafeMessageOffset};
                                 auto *page = new HomePage(std::move(deps), parent);
                                 page->setOutsideLoading(parts.ui.homeLoading());
                                 *home = page;
                                 return page;
                             });
    appRoutes().registerPage(QStringLiteral("/editor"), [](const QVariant &, QWidget *parent) {
        EditorPage::Options options;
        options.title = QString::fromUtf8(EditorPage::kRouteTitle);
        return static_cast<QWidget *>(new EditorPage(std::move(options), parent));
    });
    parts.ui.setProfilesOpener([parts, home] {
        HomePage *page = home->data();
        if (!page)
            return;
        auto *profiles = new ProfilesTab(ProfilesTab::Deps{parts.store, parts.controller});
        showExtendPage(page, profiles, [] { return appLocalizations().profile(); });
    });
    appRoutes().registerPage(QStringLiteral("/customer_service"),
                             [](const QVariant &, QWidget *parent) -> QWidget * {
                                 return makeCustomerServiceRoutePage(parent);
                             });
    forgetChatDataOnSignOut();
    registerSupportScreens(parts);
    registerToolsTabs(parts.store, parts.controller, toolsEngineOf(clashCore()));
    const ScreenContext &context = parts.context;
    appRoutes().registerPage(
        QStringLiteral("/traffic_detail"), [context](const QVariant &, QWidget *parent) {
            return static_cast<QWidget *>(new TrafficDetailPage(context, parent));
        });

    // The dashboard, with the proxies view, the notice centre and the
    // network rows of the other areas.
    navigation().registerTab(PageLabel::dashboard, [parts](QWidget *parent) -> QWidget * {
        DashboardDeps deps{parts.store, parts.controller, parts.proxies, apiService(),
                           configService()};
        deps.preferences = &preferences();
        deps.openNotices = [](QWidget *from) { openNoticeCentre(from); };
        deps.openPlanDetail = [context = parts.context](QWidget *from, const PlanDetail &plan) {
            PlanDetailPage::open(from, plan, context);
        };
        AppStore *store = &parts.store;
        ProxySelection *proxies = &parts.proxies;
        deps.buildProxiesView = [store, proxies](const QString &group,
                                                 QHash<QString, double> &offsets,
                                                 QWidget *viewParent) -> QWidget * {
            std::optional<QString> initial;
            if (!group.isEmpty())
                initial = group;
            return new ProxiesTab(ProxiesTab::Deps{*store, *proxies}, offsets, initial, viewParent);
        };
        deps.delayTest = [proxies](const Group &group) {
            return proxies->delayTest(group.all, group.testUrl);
        };
        // The quick controls' sheets: a switch row and the row it leads to.
        deps.buildNetworkRows = [store](const QString &which, QWidget *rowsParent) -> QWidget * {
            auto *rows = new QWidget(rowsParent);
            auto *column = new QVBoxLayout(rows);
            column->setContentsMargins(0, 0, 0, 0);
            if (which == QLatin1String("tun")) {
                column->addWidget(new TUNItem(*store, rows));
                column->addWidget(new TunStackItem(*store, rows));
            } else {
                column->addWidget(new SystemProxyItem(*store, rows));
                column->addWidget(new BypassDomainItem(*store, rows));
            }
            column->addStretch();
            return rows;
        };
        return new DashboardTab(std::move(deps), parent);
    });
    registerPlanScreens(parts);
}

} // namespace tw
