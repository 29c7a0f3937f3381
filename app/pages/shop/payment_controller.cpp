/*
 * Runs one order's payment as a state machine: it loads the order and the channels, sends the
 * checkout, and follows the payment made outside until it is paid or cancelled. orderState says
 * where the order stands, dialogStep what the open dialog is waiting for; the page reads both
 * after changed() and reacts to the other signals. Each step sets its state before it signals or
 * awaits, which keeps a second press from starting a second request. Coroutines can outlast the
 * controller, so they hold a QPointer and test it after an await before they touch a member.
 */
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

namespace {

using OrderState = PaymentController::OrderState;

// Every status outside 0 to 3 counts as closed, so 4 does as well. answerDialog() also treats 1
// and 3 as paid, and the two places must agree.
OrderState stateOfStatus(qint64 status) {
    switch (status) {
    case 0:
        return OrderState::unpaid;
    case 1:
    case 3:
        return OrderState::settled;
    case 2:
        return OrderState::cancelled;
    default:
        return OrderState::closed;
    }
}

// Whether a loaded status may move the order: not while an answer of the
// panel is awaited (a checkout's, a dialog's, a cancellation's), and never
// out of an end.
bool followsLoads(OrderState state) {
    // closed still follows loads, unlike settled and cancelled: an order read as 4 and later as 0
    // becomes unpaid again.
    switch (state) {
    case OrderState::notLoaded:
    case OrderState::unpaid:
    case OrderState::unknown:
    case OrderState::closed:
        return true;
    case OrderState::submitting:
    case OrderState::payingOutside:
    case OrderState::settled:
    case OrderState::cancelling:
    case OrderState::cancelled:
        return false;
    }
    return false;
}

} // namespace

PaymentController::PaymentController(const Parts &parts, PaymentArgs args, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_args(std::move(args)) {}

std::optional<qint64> PaymentController::selectedId() const {
    if (!m_state.selected)
        return std::nullopt;
    return m_state.selected->id;
}

// The pointer leads into m_state, so it holds only until the channel list or the selection is next
// changed.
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

// Until the order is loaded, the price the page was opened with stands in for its total.
qint64 PaymentController::amountToPay() const {
    const qint64 total = m_state.order ? m_state.order->totalAmount : m_args.finalPrice;
    return payment::payAmount(total, chosenMethod());
}

bool PaymentController::canPay() const {
    return m_state.orderState == OrderState::unpaid && m_state.selected &&
           !m_state.methods.isEmpty() && !m_state.loading;
}

// busy outranks inert. A settled order on a page that is leaving gives inert, while an unknown one
// gives busy until a load tells its status.
PaymentController::PayHold PaymentController::payHold() const {
    switch (m_state.orderState) {
    case OrderState::submitting:
    case OrderState::payingOutside:
    case OrderState::unknown:
    case OrderState::cancelling:
        return PayHold::busy;
    case OrderState::notLoaded:
    case OrderState::unpaid:
    case OrderState::settled:
    case OrderState::cancelled:
    case OrderState::closed:
        break;
    }
    return m_state.leaving ? PayHold::inert : PayHold::none;
}

// Also notes how many order loads have started, which bars those loads from moving the state. With
// loads 1 and 2 started the mark is 2: load 2 may still refresh the order record, but only load 3
// or a later one can change the state.
void PaymentController::moveTo(OrderState state) {
    m_state.orderState = state;
    m_fetchesBeforeStep = m_fetchesStarted;
}

// --- loading ----------------------------------------------------------------

QCoro::Task<void> PaymentController::load() {
    m_state.loading = true;
    m_state.error.reset();
    emit changed();
    // Both start at once and run side by side.
    QCoro::Task<void> order = fetchOrderDetail();
    // fetchPaymentMethods() is what ends the loading flag, even if the order is still on its way;
    // canPay() then still depends on the order's state. No member is touched after the two awaits,
    // so no QPointer is needed here.
    QCoro::Task<void> methods = fetchPaymentMethods();
    co_await order;
    co_await methods;
}

void PaymentController::spawnFetchOrder() {
    spawnLogged(fetchOrderDetail(), QStringLiteral("payment: loading the order"));
}

QCoro::Task<void> PaymentController::fetchPaymentMethods() {
    QPointer<PaymentController> self(this);
    ApiService *api = m_parts.api;
    try {
        QCoro::Task<QList<PaymentMethod>> fetching = api->fetchPaymentMethods();
        QList<PaymentMethod> methods = co_await fetching;
        if (!self)
            co_return;
        m_state.loading = false;
        // An empty answer leaves the earlier list in place and is reported by a signal of its own,
        // not as an error.
        if (methods.isEmpty()) {
            emit changed();
            emit noPaymentMethod();
            co_return;
        }
        m_state.methods = std::move(methods);
    } catch (...) {
        // The text is made and logged before the check on self, so a failure reaches the log even
        // when the page has gone.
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
    ApiService *api = m_parts.api;
    const QString tradeNo = m_args.tradeNo;
    // Numbers the loads in the order they start, since their answers may arrive in another order.
    // If load 2 answers first, m_fetchShown becomes 2 and load 1 is dropped.
    const quint64 serial = ++m_fetchesStarted;
    try {
        QCoro::Task<OrderDetail> fetching = api->fetchOrderDetail(tradeNo);
        OrderDetail order = co_await fetching;
        if (!self)
            co_return;
        // An older load answering after a newer one has nothing to tell.
        if (serial < m_fetchShown)
            co_return;
        m_fetchShown = serial;
        const qint64 status = order.status;
        // The record is replaced even when the state may not follow it, so the page can show the
        // panel's latest data during a checkout or after an end.
        m_state.order = std::move(order);
        // A load that started before the order's last step may say
        // "waiting" of an order the panel has settled since.
        if (serial > m_fetchesBeforeStep && followsLoads(m_state.orderState))
            m_state.orderState = stateOfStatus(status);
    } catch (...) {
        const QString text = withoutExceptionText(describeError(std::current_exception()));
        commonPrint().log(QStringLiteral("payment: the order could not be loaded: ") + text);
        if (!self)
            co_return;
        m_state.error = appLocalizations().failedGetOrderInfo() + QStringLiteral(": ") + text;
    }
    emit changed();
}

// Keeps a copy of the channel's record, which chosenMethod() falls back on. An id that is not in
// the list leaves the selection as it was.
void PaymentController::select(qint64 id) {
    for (const PaymentMethod &method : m_state.methods)
        if (method.id == id)
            m_state.selected = method;
    // A tap is also another try at an order that has not been loaded.
    if (!m_state.order)
        spawnFetchOrder();
    emit changed();
}

// --- paying -----------------------------------------------------------------

QCoro::Task<void> PaymentController::submit(AskChangePlan askChangePlan) {
    // Also guards the uses of order and selected below: a load sets unpaid only after storing the
    // order, and canPay() requires a selection.
    if (!canPay())
        co_return;
    QPointer<PaymentController> self(this);
    // Held from the first press on, the question included: one checkout.
    moveTo(OrderState::submitting);
    emit changed();
    if (m_state.order->type == 3) {
        // A missing surplus counts as 0, so the question mentions one only from 1 upwards.
        const bool surplus = m_state.order->surplusAmount.value_or(0) >= 1;
        QCoro::Task<std::optional<bool>> asking = askChangePlan(surplus);
        const std::optional<bool> answer = co_await asking;
        if (!self)
            co_return;
        // An empty answer differs from true as well, so a question closed without a choice stops
        // the checkout like a no.
        if (answer != true) {
            // Nothing reached the panel.
            moveTo(OrderState::unpaid);
            emit changed();
            co_return;
        }
    }
    // Read after the question, because select() is not barred while it is open; the latest
    // selection is sent.
    const qint64 methodId = m_state.selected->id;
    const QString tradeNo = m_args.tradeNo;
    ApiService *api = m_parts.api;
    m_state.loading = true;
    emit changed();
    std::optional<QString> failure;
    try {
        QCoro::Task<Json> checkingOut = api->submitPayment(tradeNo, methodId);
        const Json answer = co_await checkingOut;
        if (!self)
            co_return;
        m_state.loading = false;
        const payment::CheckoutOutcome outcome = payment::checkoutOutcome(answer);
        switch (outcome.kind) {
        case payment::CheckoutOutcome::Kind::settled:
            moveTo(OrderState::settled);
            m_state.leaving = true;
            emit changed();
            emit message(appLocalizations().paymentSuccess(), Place::page);
            raisePaymentCounter();
            emit settled();
            break;
        case payment::CheckoutOutcome::Kind::browser:
            // Set before the address is opened: a dialog shown on openedInBrowser can act only in
            // this state, as dialogReady() demands.
            moveTo(OrderState::payingOutside);
            emit changed();
            if (!openPaymentAddress(outcome.data)) {
                // The order still waits, for a channel the customer can use.
                moveTo(OrderState::unpaid);
                emit changed();
            }
            break;
        case payment::CheckoutOutcome::Kind::qrCode:
            moveTo(OrderState::payingOutside);
            emit changed();
            emit qrCodeReady(outcome.data);
            emit message(appLocalizations().loading(), Place::overDialog);
            break;
        }
    } catch (...) {
        // Also catches the error openPaymentAddress() throws for an invalid address, which is thus
        // handled as a failed checkout.
        failure = withoutExceptionText(describeError(std::current_exception()));
    }
    if (failure)
        commonPrint().log(QStringLiteral("payment: the checkout failed: ") + *failure);
    if (!self || !failure)
        co_return;
    m_state.loading = false;
    // The panel may have settled the order although its answer was lost:
    // Pay waits for the order's status.
    moveTo(OrderState::unknown);
    emit changed();
    emit message(appLocalizations().paymentFailed() + QStringLiteral(": ") + *failure, Place::page);
    // Has to come after moveTo(): if that marked 2 loads, this one is number 3 and may lead out of
    // unknown. Started earlier, it would be barred.
    spawnFetchOrder();
}

// Ends in one of three ways: it throws on an address that does not parse, which leaves the order
// unknown; it returns false on one that is refused, which puts the order back to unpaid; or it
// returns true once the browser has it.
bool PaymentController::openPaymentAddress(const QString &url) {
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid())
        throw ApiError(QStringLiteral("Invalid payment address"));
    const QString refused =
        appLocalizations().openPaymentPageFailed() + QStringLiteral(" ") + isolatedLeftToRight(url);
    if (!isWebUrl(address)) {
        commonPrint().log(QStringLiteral("payment: refused to open a payment address (") +
                          address.scheme() + QStringLiteral(")"));
        emit message(refused, Place::page);
        return false;
    }
    // No browser took the address (none installed, or it refused): asking
    // whether the customer has paid would only mislead.
    const auto &openUrl = m_parts.openUrl;
    // An empty openUrl counts as a refusal, so a caller that supplies none gets the same message.
    if (!openUrl || !openUrl(address, QStringLiteral("payment page"))) {
        emit message(refused, Place::page);
        return false;
    }
    emit openedInBrowser();
    emit message(appLocalizations().redirectingToPayment(), Place::overDialog);
    return true;
}

void PaymentController::raisePaymentCounter() {
    if (m_parts.store)
        m_parts.store->account().notifyPaymentSuccess();
}

// --- the payment dialogs ----------------------------------------------------

bool PaymentController::dialogReady() const {
    // One dialog action at a time: a second press during a check or the cancel question finds
    // dialogStep no longer idle.
    return m_state.orderState == OrderState::payingOutside &&
           m_state.dialogStep == DialogStep::idle;
}

// None means either a failed check, already told to the customer, or a controller that has gone,
// so callers test their own pointer first. After a successful check the end of loading is not
// signalled here; the caller's next changed() shows it.
QCoro::Task<std::optional<qint64>> PaymentController::queryStatus() {
    QPointer<PaymentController> self(this);
    m_state.loading = true;
    emit changed();
    ApiService *api = m_parts.api;
    const QString tradeNo = m_args.tradeNo;
    std::optional<QString> failure;
    qint64 status = 0;
    try {
        QCoro::Task<qint64> checking = api->checkOrderStatus(tradeNo);
        status = co_await checking;
    } catch (...) {
        failure = withoutExceptionText(describeError(std::current_exception()));
    }
    if (failure)
        commonPrint().log(QStringLiteral("payment: the status check failed: ") + *failure);
    if (!self)
        co_return std::nullopt;
    m_state.loading = false;
    if (failure) {
        emit message(appLocalizations().checkOrderStatusFailed() + QStringLiteral(": ") + *failure,
                     Place::overDialog);
        co_return std::nullopt;
    }
    co_return status;
}

// State and step are final before the first signal, so a slot that calls back finds dialogReady()
// false. The dialog is closed before paidFromDialog tells the page to go on.
void PaymentController::finishPaid() {
    m_state.dialogStep = DialogStep::idle;
    moveTo(OrderState::settled);
    m_state.leaving = true;
    emit changed();
    emit closeDialog();
    raisePaymentCounter();
    emit paidFromDialog();
}

// The empty question is never called, because answerDialog() returns before asking when the step
// is checkingPaid.
QCoro::Task<void> PaymentController::confirmPaid() {
    return answerDialog(DialogStep::checkingPaid, {});
}

QCoro::Task<void> PaymentController::thinkAgain(AskCancel askCancel) {
    return answerDialog(DialogStep::checkingBeforeCancel, std::move(askCancel));
}

QCoro::Task<void> PaymentController::answerDialog(DialogStep check, AskCancel askCancel) {
    if (!dialogReady())
        co_return;
    QPointer<PaymentController> self(this);
    // Shown to the page by the changed() that queryStatus() emits as it starts.
    m_state.dialogStep = check;
    QCoro::Task<std::optional<qint64>> checking = queryStatus();
    const std::optional<qint64> status = co_await checking;
    if (!self)
        co_return;
    // A missing status equals neither number, so a failed check never counts as paid.
    if (status == 1 || status == 3) {
        finishPaid();
        co_return;
    }
    m_state.dialogStep = DialogStep::idle;
    if (check == DialogStep::checkingPaid) {
        actOnStatus(status);
        co_return;
    }
    // Not known to be paid, a failed check included: the customer is asked
    // before anything is cancelled.
    QCoro::Task<void> asking = askAndCancel(std::move(askCancel));
    co_await asking;
}

// Handles the answers that do not mean paid. Only status 2 moves the order and closes the dialog;
// after 0, 4 or no status the order stays payingOutside and the customer can check again.
void PaymentController::actOnStatus(std::optional<qint64> status) {
    if (status == 2)
        moveTo(OrderState::cancelled);
    emit changed();
    // No status: the failure has been told and nothing was learnt.
    if (!status)
        return;
    const AppLocalizations &l = appLocalizations();
    switch (*status) {
    case 0:
        emit message(l.orderPaidWaiting(), Place::overDialog);
        break;
    case 2:
        emit message(l.orderCanceled(), Place::overDialog);
        emit closeDialog();
        // The page stays: its status row shows the panel's word.
        spawnFetchOrder();
        break;
    case 4:
        emit message(l.orderDeduction(), Place::overDialog);
        break;
    default:
        emit message(l.orderStatusUpdated(), Place::overDialog);
        break;
    }
}

QCoro::Task<void> PaymentController::askAndCancel(AskCancel askCancel) {
    QPointer<PaymentController> self(this);
    // Nothing else runs while the question is open.
    m_state.dialogStep = DialogStep::askingCancel;
    emit changed();
    QCoro::Task<std::optional<bool>> asking = askCancel();
    const std::optional<bool> answer = co_await asking;
    if (!self)
        co_return;
    m_state.dialogStep = DialogStep::idle;
    emit changed();
    if (answer != true)
        co_return;
    // The dialog closes before the cancellation is sent, so it can't be
    // confirmed twice.
    emit closeDialog();
    QCoro::Task<void> cancelling = cancelOrder();
    co_await cancelling;
}

QCoro::Task<void> PaymentController::cancelOrder() {
    // The order may have moved on while the question was open; only one still being paid outside
    // is cancelled.
    if (m_state.orderState != OrderState::payingOutside)
        co_return;
    QPointer<PaymentController> self(this);
    moveTo(OrderState::cancelling);
    m_state.loading = true;
    emit changed();
    ApiService *api = m_parts.api;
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
    // The order of the tests matters: done is empty after an exception and may be read only when
    // there is no failure.
    if (failure || !*done) {
        // A refusal may mean the order was paid meanwhile: Pay waits for
        // the order's status.
        moveTo(OrderState::unknown);
        emit changed();
        emit message(failure
                         ? appLocalizations().cancelOrderFailed() + QStringLiteral(": ") + *failure
                         : appLocalizations().orderCancelFailed(),
                     Place::page);
        spawnFetchOrder();
        co_return;
    }
    moveTo(OrderState::cancelled);
    m_state.leaving = true;
    emit changed();
    // The page closes shortly after: the message must outlive it.
    emit message(appLocalizations().orderCanceled(), Place::window);
    // The order is already cancelled, an end that loads cannot change, so this only refreshes the
    // record the page shows.
    spawnFetchOrder();
    emit cancelled();
}

} // namespace tw
