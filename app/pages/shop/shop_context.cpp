/*
 * Keeps one process-wide context for the plan pages and gives them helpers to word a failure and
 * to push a framed page. setShopContext replaces the whole context, so a reference from
 * shopContext then reads the new values.
 */
#include "pages/shop/shop_context.h"

#include "common/error_text.h"
#include "log/spawn_logged.h"
#include "panel/api_service.h"
#include "widgets/base_navigator.h"
#include "widgets/navigator.h"
#include "widgets/scaffold.h"

#include <QDateTime>

namespace tw {

namespace {

// Built on first use; until setShopContext runs, its pointers are null and its functions empty.
ShopContext &registered() {
    static ShopContext context;
    return context;
}

} // namespace

void setShopContext(ShopContext context) {
    if (!context.nowSeconds)
        context.nowSeconds = [] { return QDateTime::currentSecsSinceEpoch(); };
    if (!context.openPayment)
        context.openPayment = &openPaymentStep;
    registered() = std::move(context);
}

const ShopContext &shopContext() {
    return registered();
}

QString shopFailureText(const std::exception_ptr &error) {
    try {
        // An exception_ptr does not reveal its type, so the error is thrown again to be sorted by
        // the handlers.
        std::rethrow_exception(error);
    } catch (const ApiError &e) {
        return e.text();
    } catch (...) {
        return describeError(error);
    }
}

void pushShopPage(const QWidget *from, QWidget *body, const QString &title) {
    // The back button closes the route that holds the page.
    CommonScaffold *frame = CommonScaffold::open(body, title, [body] { closeRoute(body); });
    spawnLogged(ignoringResult(BaseNavigator::push<bool>(from, frame)),
                QStringLiteral("opening ") + title);
}

} // namespace tw
