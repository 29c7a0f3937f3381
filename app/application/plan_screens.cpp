#include "application/plan_screens.h"

#include "application/screens.h"
#include "pages/shop/shop_context.h"
#include "panel/api_service.h"
#include "providers/app_store.h"
#include "providers/current_page_watch.h"
#include "providers/state_families.h"
#include "tabs/plans/plans_tab.h"
#include "ui_support/navigation.h"

namespace tw {

void registerPlanScreens(const ScreenParts &parts) {
    ShopContext context;
    context.api = &apiService();
    context.account = &parts.store.account();
    setShopContext(context);
    AppStore *store = &parts.store;
    navigation().registerTab(PageLabel::plans, [store](QWidget *parent) -> QWidget * {
        const auto watch = [store](QObject *owner, std::function<void(bool)> onChange) {
            watchCurrentPage(store->families(), PageLabel::plans, owner, std::move(onChange));
        };
        return new PlansTab(shopContext(), watch, parent);
    });
}

} // namespace tw
