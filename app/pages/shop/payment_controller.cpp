#include "pages/shop/payment_controller.h"

#include "common/bidi_text.h"
#include "common/error_text.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "pages/shop/payment_rules.h"
#include "panel/api_service.h"
#include "providers/account_states.h"
#include "providers/app_store.h"
#include "shell/web_url.h"

#include <QPointer>
#include <QUrl>

namespace tw {

PaymentController::PaymentController(const ScreenContext &context, PaymentArgs args,
                                     QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_args(std::move(args)) {}

std::optional<qint64> PaymentController::selectedId() const {
    if (!m_state.selected)
        return std::nullopt;
    return m_state.selected->id;
}

const PaymentMethod *PaymentController::chosenMethod() const {
    if (!m_state.selected)
        return nullptr;
    // The fees as the channel list has them now (a Retry may have changed
    // them); the record tapped when the list no longer holds the channel.
    for (const PaymentMethod &method : m_state.methods)
        if (method.id == m_state.selected->id)
            return &method;
    return &*m_state.selected;
}

qint64 PaymentController::amountToPay() const {
    const qint64 total = m_state.order ? m_state.order->totalAmount : m_args.finalPrice;
    return payment::payAmount(total, chosenMethod());
}

bool PaymentController::canPay() const {
    return m_state.selected && !m_state.methods.isEmpty() && !m_state.processing &&
           !m_state.loading && (!m_state.order || m_state.order->status == 0);
}

// --- loading ----------------------------------------------------------------

QCoro::Task<void> PaymentController::load() {
    m_state.loading = true;
    m_state.error.reset();
    emit changed();
    // Both start at once and run side by side.
    QCoro::Task<void> order = fetchOrderDetail();
    QCoro::Task<void> methods = fetchPaymentMethods();
    co_await order;
    co_await methods;
}

void PaymentController::spawnFetchOrder() {
    spawnLogged(fetchOrderDetail(), QStringLiteral("payment: loading the order"));
}

QCoro::Task<void> PaymentController::fetchPaymentMethods() {
    QPointer<PaymentController> self(this);
    ApiService *api = m_context.api;
    try {
        QCoro::Task<QList<PaymentMethod>> fetching = api->fetchPaymentMethods();
        QList<PaymentMethod> methods = co_await fetching;
        if (!self)
            co_return;
        m_state.loading = false;
        if (methods.isEmpty()) {
            emit changed();
            emit noPaymentMethod();
            co_return;
        }
        m_state.methods = std::move(methods);
    } catch (...) {
        const QString text = withoutExceptionText(describeError(std::current_exception()));
        commonPrint().log(QStringLiteral("payment: the channels could not be loaded: ") + text);
        if (!self)
            co_return;
        m_state.error = appLocalizations().failedGetPaymentMethod() + QStringLiteral(": ") + text;
        m_state.loading = false;
    }
    emit changed();
}

QCoro::Task<void> PaymentController::fetchOrderDetail() {
    QPointer<PaymentController> self(this);
    ApiService *api = m_context.api;
    const QString tradeNo = m_args.tradeNo;
    try {
        QCoro::Task<OrderDetail> fetching = api->fetchOrderDetail(tradeNo);
        OrderDetail order = co_await fetching;
        if (!self)
            co_return;
        m_state.order = std::move(order);
    } catch (...) {
        const QString text = withoutExceptionText(describeError(std::current_exception()));
        commonPrint().log(QStringLiteral("payment: the order could not be loaded: ") + text);
        if (!self)
            co_return;
        m_state.error = appLocalizations().failedGetOrderInfo() + QStringLiteral(": ") + text;
    }
    emit changed();
}

void PaymentController::select(qint64 id) {
    for (const PaymentMethod &method : m_state.methods)
        if (method.id == id)
            m_state.selected = method;
    if (!m_state.order)
        spawnFetchOrder();
    emit changed();
}

// --- paying -----------------------------------------------------------------

QCoro::Task<void> PaymentController::submit(AskChangePlan askChangePlan) {
    if (!canPay())
        co_return;
    QPointer<PaymentController> self(this);
    // Held from the first press on, the question included: one checkout.
    m_state.processing = true;
    emit changed();
    if (m_state.order && m_state.order->type == 3) {
        const bool surplus = m_state.order->surplusAmount.value_or(0) >= 1;
        QCoro::Task<std::optional<bool>> asking = askChangePlan(surplus);
        const std::optional<bool> answer = co_await asking;
        if (!self)
            co_return;
        if (answer != true) {
            m_state.processing = false;
            emit changed();
            co_return;
        }
    }
    const qint64 methodId = m_state.selected->id;
    const QString tradeNo = m_args.tradeNo;
    ApiService *api = m_context.api;
    m_state.loading = true;
    emit changed();
    std::optional<QString> failure;
    try {
        QCoro::Task<Json> checkingOut = api->submitPayment(tradeNo, methodId);
        const Json answer = co_await checkingOut;
        if (!self)
            co_return;
        m_state.loading = false;
        m_state.processing = false;
        emit changed();
        const payment::CheckoutOutcome outcome = payment::checkoutOutcome(answer);
        switch (outcome.kind) {
        case payment::CheckoutOutcome::Kind::settled:
            emit message(appLocalizations().paymentSuccess(), Place::page);
            raisePaymentCounter();
            emit settled();
            break;
        case payment::CheckoutOutcome::Kind::browser:
            openPaymentAddress(outcome.data);
            break;
        case payment::CheckoutOutcome::Kind::qrCode:
            emit qrCodeReady(outcome.data);
            emit message(appLocalizations().loading(), Place::overDialog);
            break;
        }
    } catch (...) {
        failure = withoutExceptionText(describeError(std::current_exception()));
    }
    if (failure)
        commonPrint().log(QStringLiteral("payment: the checkout failed: ") + *failure);
    if (!self || !failure)
        co_return;
    m_state.loading = false;
    m_state.processing = false;
    emit changed();
    emit message(appLocalizations().paymentFailed() + QStringLiteral(": ") + *failure, Place::page);
    // What the panel did with the order shows in its status (and holds Pay
    // back when it no longer waits for payment).
    spawnFetchOrder();
}

void PaymentController::openPaymentAddress(const QString &url) {
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid())
        throw ApiError(QStringLiteral("Invalid payment address"));
    const QString refused =
        appLocalizations().openPaymentPageFailed() + QStringLiteral(" ") + isolatedLeftToRight(url);
    if (!isWebUrl(address)) {
        commonPrint().log(QStringLiteral("payment: refused to open a payment address (") +
                          address.scheme() + QStringLiteral(")"));
        emit message(refused, Place::page);
        return;
    }
    // No browser took the address (none installed, or it refused): asking
    // whether the customer has paid would only mislead.
    const auto &openUrl = m_context.shell.openUrl;
    if (!openUrl || !openUrl(address, QStringLiteral("payment page"))) {
        emit message(refused, Place::page);
        return;
    }
    emit openedInBrowser();
    emit message(appLocalizations().redirectingToPayment(), Place::overDialog);
}

void PaymentController::raisePaymentCounter() {
    if (m_context.store)
        m_context.store->account().notifyPaymentSuccess();
}

void PaymentController::confirmPaid() {
    raisePaymentCounter();
    emit paidFromDialog();
}

QCoro::Task<void> PaymentController::cancelOrder() {
    if (m_state.cancelling)
        co_return;
    QPointer<PaymentController> self(this);
    m_state.cancelling = true;
    m_state.loading = true;
    emit changed();
    ApiService *api = m_context.api;
    const QString tradeNo = m_args.tradeNo;
    std::optional<bool> done;
    std::optional<QString> failure;
    try {
        QCoro::Task<bool> cancelling = api->cancelOrder(tradeNo);
        done = co_await cancelling;
    } catch (...) {
        failure = withoutExceptionText(describeError(std::current_exception()));
    }
    if (failure)
        commonPrint().log(QStringLiteral("payment: the cancellation failed: ") + *failure);
    if (!self)
        co_return;
    m_state.loading = false;
    if (failure || !*done)
        m_state.cancelling = false;
    emit changed();
    if (failure) {
        emit message(appLocalizations().cancelOrderFailed() + QStringLiteral(": ") + *failure,
                     Place::page);
        co_return;
    }
    if (!*done) {
        emit message(appLocalizations().orderCancelFailed(), Place::page);
        co_return;
    }
    // The page closes shortly after: the message must outlive it.
    emit message(appLocalizations().orderCanceled(), Place::window);
    spawnFetchOrder();
    emit cancelled();
}

QCoro::Task<qint64> PaymentController::checkOrderStatus(QString tradeNo) {
    QPointer<PaymentController> self(this);
    m_state.loading = true;
    emit changed();
    ApiService *api = m_context.api;
    std::optional<QString> failure;
    qint64 status = -1;
    try {
        QCoro::Task<qint64> checking = api->checkOrderStatus(tradeNo);
        status = co_await checking;
    } catch (...) {
        failure = withoutExceptionText(describeError(std::current_exception()));
    }
    if (failure)
        commonPrint().log(QStringLiteral("payment: the status check failed: ") + *failure);
    if (!self)
        co_return -1;
    m_state.loading = false;
    emit changed();
    if (failure) {
        emit message(appLocalizations().checkOrderStatusFailed() + QStringLiteral(": ") + *failure,
                     Place::overDialog);
        co_return -1;
    }
    co_return status;
}

} // namespace tw
