#include "application/screens.h"

#include "application/shell_ui.h"
#include "application/support_wiring.h"
#include "clash/clash_core.h"
#include "l10n/app_localizations.h"
#include "pages/chat/open_customer_service.h"
#include "pages/editor/editor_page.h"
#include "pages/home_page.h"
#include "pages/shop/payment_services.h"
#include "pages/shop/traffic_detail_page.h"
#include "providers/account_states.h"
#include "providers/app_store.h"
#include "shell/app_routes.h"
#include "tabs/profiles/profiles_tab.h"
#include "tabs/tools/tools_screens.h"
#include "widgets/sheets.h"

#include <QPointer>

namespace tw {

void registerScreens(const ScreenParts &parts) {
    // The latest home page: the profiles page opens over it.
    auto home = std::make_shared<QPointer<HomePage>>();
    appRoutes().registerPage(QString::fromLatin1(AppRoutes::kHomeRoute),
                             [parts, home](const QVariant &, QWidget *parent) -> QWidget * {
                                 HomePage::Deps deps{parts.store, parts.controller, parts.pages,
                                                     parts.setSafeMessageOffset};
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
        showExtendPage(page, profiles, appLocalizations().profile());
    });
    appRoutes().registerPage(QStringLiteral("/customer_service"),
                             [](const QVariant &, QWidget *parent) -> QWidget * {
                                 return makeCustomerServiceRoutePage(parent);
                             });
    forgetChatDataOnSignOut();
    registerSupportScreens(parts);
    registerToolsTabs(parts.store, parts.controller, toolsEngineOf(clashCore()));
    AppStore *store = &parts.store;
    setPaymentServices(
        PaymentServices{nullptr, [store] { store->account().notifyPaymentSuccess(); }, {}});
    appRoutes().registerPage(QStringLiteral("/traffic_detail"),
                             [](const QVariant &, QWidget *parent) {
                                 return static_cast<QWidget *>(new TrafficDetailPage(parent));
                             });
}

} // namespace tw
