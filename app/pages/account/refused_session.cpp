#include "pages/account/refused_session.h"

#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "panel/api_service.h"
#include "system/preferences.h"

namespace tw {

namespace {

QCoro::Task<void> signOutRefused(AccountServices services,
                                 std::function<void(const QString &)> showReason, QString reason) {
    // The panel already cleared the token. A remembered automatic sign-in
    // would only sign in again to the same refusal, so it goes, as on Logout.
    if (services.preferences) {
        QCoro::Task<bool> storing =
            services.preferences->setBool(QStringLiteral("autoLogin"), false);
        if (!co_await storing)
            commonPrint().log(
                QStringLiteral("ending a refused session: \"autoLogin\" could not be written"));
    }
    if (services.updateTray)
        services.updateTray();
    if (services.resetTo)
        services.resetTo(QStringLiteral("/"));
    if (showReason)
        showReason(reason);
}

} // namespace

void endRefusedSessions(const AccountServices &services,
                        std::function<void(const QString &reason)> showReason) {
    if (!services.api)
        return;
    QObject::connect(services.api, &ApiService::sessionRefused, services.api,
                     [services, showReason](const QString &reason) {
                         spawnLogged(signOutRefused(services, showReason, reason),
                                     QStringLiteral("ending a refused session"));
                     });
}

} // namespace tw
