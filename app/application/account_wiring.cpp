/*
 * Copies the given screen context and replaces only its resetTo, leaving the caller's own context
 * as it was.
 */
#include "application/account_wiring.h"

#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "shell/app_routes.h"
#include "widgets/navigator.h"

#include <QPointer>

namespace tw {

ScreenContext accountScreenContext(const ScreenContext &screens, Navigator &root) {
    ScreenContext context = screens;
    // The returned context may outlive the navigator, so the callback holds a guarded pointer and
    // does nothing once it is null.
    QPointer<Navigator> navigator(&root);
    context.routes.resetTo = [navigator](const QWidget *, const QString &route) {
        if (!navigator)
            return;
        spawnLogged(ignoringResult(appRoutes().resetTo(navigator.data(), route)),
                    QStringLiteral("opening a page"));
        commonPrint().log(QStringLiteral("opened ") + route + QStringLiteral(" as the only page"));
    };
    return context;
}

} // namespace tw
