#include "application/support_wiring.h"

#include "application/screens.h"
#include "pages/support/ticket_detail_page.h"
#include "pages/support/ticket_list_page.h"
#include "tabs/profile/profile_tab.h"

#include "shell/app_routes.h"
#include "ui_support/navigation.h"

namespace tw {

void registerSupportScreens(const ScreenParts &parts) {
    const ScreenContext &context = parts.context;
    appRoutes().registerPage(QStringLiteral("/tickets"),
                             [context](const QVariant &, QWidget *parent) -> QWidget * {
                                 return new TicketListPage(context, parent);
                             });
    appRoutes().registerPage(QStringLiteral("/ticket_detail"),
                             [context](const QVariant &id, QWidget *parent) -> QWidget * {
                                 return new TicketDetailPage(context, id.toLongLong(), parent);
                             });
    navigation().registerTab(PageLabel::profile, [context](QWidget *parent) -> QWidget * {
        return new ProfileTab(context, parent);
    });
}

} // namespace tw
