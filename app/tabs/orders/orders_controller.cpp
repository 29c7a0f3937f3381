/*
 * Loads the panel's orders and cancels single ones, as coroutines that report through signals.
 * fetchOrders fills the state that a page reads and emits changed at its start and its end;
 * cancelOrder keeps a flag per trade number and, once the panel has agreed, starts fetchOrders
 * again. Both hold a QPointer to the controller and test it after the wait, before they touch a
 * member.
 */
#include "tabs/orders/orders_controller.h"

#include "common/error_text.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "panel/api_service.h"

#include <QPointer>

namespace tw {

OrdersController::OrdersController(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts) {}

QCoro::Task<void> OrdersController::fetchOrders() {
    QPointer<OrdersController> self(this);
    m_state.loading = true;
    m_state.error.reset();
    emit changed();
    ApiService *api = m_parts.api;
    try {
        QCoro::Task<OrderResponse> fetching = api->fetchOrders();
        OrderResponse answer = co_await fetching;
        if (!self)
            co_return;
        // The list is stored and announced while loading is still set: a listener fills its rows
        // on ordersChanged and finds them in place when changed follows.
        m_state.orders = std::move(answer.data);
        emit ordersChanged();
    } catch (...) {
        const QString text = withoutExceptionText(describeError(std::current_exception()));
        commonPrint().log(QStringLiteral("orders: the list could not be loaded: ") + text);
        if (!self)
            co_return;
        m_state.error = appLocalizations().failedGetOrderInfo() + QStringLiteral(": ") + text;
    }
    m_state.loading = false;
    emit changed();
}

QCoro::Task<void> OrdersController::cancelOrder(QString tradeNo) {
    if (isCancelling(tradeNo))
        co_return;
    QPointer<OrdersController> self(this);
    m_cancelling.insert(tradeNo, true);
    emit cancellingChanged(tradeNo);
    ApiService *api = m_parts.api;
    // After the try block exactly one of these two is set, so *cancelled may be read once a
    // failure has returned.
    std::optional<bool> cancelled;
    std::optional<QString> failure;
    try {
        QCoro::Task<bool> cancelling = api->cancelOrder(tradeNo);
        cancelled = co_await cancelling;
    } catch (...) {
        failure = withoutExceptionText(describeError(std::current_exception()));
    }
    if (failure)
        commonPrint().log(QStringLiteral("orders: the cancellation failed: ") + *failure);
    if (!self)
        co_return;
    m_cancelling.insert(tradeNo, false);
    emit cancellingChanged(tradeNo);
    if (failure) {
        emit message(appLocalizations().orderCancelFailed() + QStringLiteral(": ") + *failure);
        co_return;
    }
    if (!*cancelled) {
        emit message(appLocalizations().orderCancelFailed());
        co_return;
    }
    emit message(appLocalizations().orderCancelSuccess());
    spawnLogged(fetchOrders(), QStringLiteral("order history"));
}

} // namespace tw
