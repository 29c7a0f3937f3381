#include "application/account_wiring.h"

#include "application/application.h"
#include "common/completer.h"
#include "common/page_clock.h"
#include "controller/app_controller.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/common_records.h"
#include "pages/chat/open_customer_service.h"
#include "panel/api_service.h"
#include "panel/config_service.h"
#include "providers/app_store.h"
#include "providers/navigation.h"
#include "shell/app_routes.h"
#include "system/preferences.h"
#include "system/request.h"
#include "widgets/navigator.h"
#include "widgets/transient_message.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace tw {

namespace {

// Completes at once when the application is gone or `passed` already holds,
// else at its next `signal`.
template <typename Signal>
QCoro::Task<void> nextSignalUnless(QPointer<Application> app, bool (Application::*passed)() const,
                                   Signal signal) {
    if (!app || (app.data()->*passed)())
        co_return;
    Completer<bool> done;
    QObject::connect(
        app.data(), signal, app.data(), [done](auto &&...) mutable { done.complete(true); },
        Qt::SingleShotConnection);
    QCoro::Task<bool> waiting = done.future();
    co_await waiting;
}

} // namespace

AccountPageContext makeAccountPageContext(AppStore &store, AppController &controller,
                                          Application &application, Navigator &navigator) {
    AccountPageContext context;
    AccountServices &s = context.services;
    s.api = &apiService();
    s.config = &configService();
    s.preferences = &preferences();
    // One clock for the account pages, living as long as the app.
    s.clock = new PageClock(qApp);
    QPointer<Application> app(&application);
    s.waitForStartup = [app] {
        return nextSignalUnless(app, &Application::startupEnded, &Application::startupFinished);
    };
    s.waitForFirstFrame = [app] {
        return nextSignalUnless(app, &Application::firstFrameDone, &Application::firstFrameShown);
    };
    s.checkForUpdate = [] { return request().checkForUpdate(); };
    QPointer<AppController> owner(&controller);
    s.offerUpdate = [owner](const Json &offer) {
        // After the current frame.
        QTimer::singleShot(0, qApp, [owner, offer] {
            if (owner)
                spawnLogged(owner->checkUpdateResultHandle(offer, false),
                            QStringLiteral("the update offer"));
        });
    };
    s.updateTray = [owner] {
        if (owner)
            owner->updateTray();
    };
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
    context.openCustomerService = [](QWidget *from) { openCustomerService(from); };
    return context;
}

} // namespace tw
