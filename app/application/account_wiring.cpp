#include "application/account_wiring.h"

#include "application/application.h"
#include "common/completer.h"
#include "common/page_clock.h"
#include "controller/app_controller.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/common_records.h"
#include "models/navigation_table.h"
#include "pages/chat/open_customer_service.h"
#include "panel/api_service.h"
#include "panel/config_service.h"
#include "providers/app_store.h"
#include "shell/app_routes.h"
#include "system/preferences.h"
#include "system/request.h"
#include "widgets/navigator.h"
#include "widgets/transient_message.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace tw {

AccountPageContext makeAccountPageContext(const ScreenContext &screens, Navigator &navigator) {
    AppStore &store = *screens.store;

    AccountPageContext context;
    AccountServices &s = context.services;
    s.api = &apiService();
    s.config = &configService();
    s.preferences = &preferences();
    // One clock for the account pages, living as long as the app.
    s.clock = screens.clock;
    s.waitForStartup = screens.shell.waitForStartup;
    s.waitForFirstFrame = screens.shell.waitForFirstFrame;
    s.checkForUpdate = screens.shell.checkForUpdate;
    s.offerUpdate = screens.shell.offerUpdate;
    s.updateTray = screens.shell.updateTray;
    AppStore *appStore = &store;
    s.openHomeOnDashboard = [appStore] {
        for (const NavigationItem &item : navigationTable())
            if (item.label == PageLabel::dashboard) {
                appStore->currentPageLabel().set(PageLabel::dashboard);
                return;
            }
    };
    QPointer<Navigator> root(&navigator);
    s.resetTo = [root](const QString &route) {
        if (!root)
            return;
        spawnLogged(ignoringResult(appRoutes().resetTo(root.data(), route)),
                    QStringLiteral("opening a page"));
        commonPrint().log(QStringLiteral("opened ") + route + QStringLiteral(" as the only page"));
    };

    context.store = &store;
    context.push = [](QWidget *from, const QString &route) {
        spawnLogged(ignoringResult(appRoutes().push(from, route)),
                    QStringLiteral("opening a page"));
    };
    context.showMessage = [](QWidget *from, const QString &text) {
        showTransientMessage(from, TransientMessage{text});
    };
    // From the sign-in page: nobody is signed in, so no account records.
    context.openCustomerService = [screens](QWidget *from) { openCustomerService(from, screens); };
    return context;
}

} // namespace tw
