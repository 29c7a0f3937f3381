/*
 * Drives the choice of a plan's price option, the coupon check and the creation of the order.
 * State lives in m_state and the coupon in m_memo; each change is followed by changed(), from
 * which a view can redraw. Changes of the subscription pass through followSubscription to settle,
 * which chooses the option again. The checking and ordering flags keep a coupon check and an order
 * from overlapping, and both coroutines look whether the controller still exists before they touch
 * it after a wait.
 */
#include "pages/shop/plan_detail_controller.h"

#include "common/error_text.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "panel/api_service.h"
#include "providers/account_states.h"
#include "providers/app_store.h"

#include <QDateTime>
#include <QPointer>

namespace tw {

PlanDetailController::PlanDetailController(const Parts &parts, Plan plan, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_plan(std::move(plan))
    , m_options(priceOptions(m_plan)) {
    if (m_parts.store)
        m_parts.store->account().subscribeInfo().subscribe(
            this, [this](const std::optional<SubscribeInfo> &) { followSubscription(); });
    // Settles the first state at once, also without a store, when no subscription will ever
    // report.
    followSubscription();
}

// The pointer leads into m_options; null when the selection matches no option.
const PriceOption *PlanDetailController::selectedOption() const {
    for (const PriceOption &option : m_options)
        if (m_state.selected == option.type)
            return &option;
    return nullptr;
}

QString PlanDetailController::couponErrorText() const {
    switch (m_state.couponError) {
    case CouponError::input:
        return appLocalizations().couponCodeInput();
    case CouponError::failed:
        return appLocalizations().checkCouponFailed();
    case CouponError::none:
        break;
    }
    return {};
}

// Runs after every change of the selection or of the reset package's availability, so that a
// selected option that is no longer on offer can be replaced. The reset package counts as
// available only once the subscription is known.
void PlanDetailController::settle() {
    m_state.selected =
        chooseOption(m_options, m_state.selected, !m_state.resetLoading && m_state.resetOffered);
    emit changed();
}

void PlanDetailController::followSubscription() {
    std::optional<SubscribeInfo> info;
    if (m_parts.store)
        info = m_parts.store->account().subscribeInfo().get();
    const qint64 now =
        m_parts.nowSeconds ? m_parts.nowSeconds() : QDateTime::currentSecsSinceEpoch();
    // No subscription information counts as still loading, so without a store the reset package
    // stays unavailable.
    m_state.resetLoading = !info.has_value();
    m_state.resetOffered = shouldShowResetPackage(info, m_plan, now);
    settle();
}

void PlanDetailController::fetchSubscriptionOnce() {
    if (m_subscriptionAsked || !m_parts.store)
        return;
    // Set before the check below, so a controller makes one attempt at most, even if the
    // information is missing again later.
    m_subscriptionAsked = true;
    AccountStates &account = m_parts.store->account();
    if (account.subscribeInfo().get())
        return;
    // Nobody waits for it: the subscription state tells this controller.
    spawnLogged(ignoringResult(account.fetchSubscribeInfo()),
                QStringLiteral("subscription fetch for the plan detail"));
}

void PlanDetailController::select(const QString &type) {
    for (const PriceOption &option : m_options) {
        if (option.type != type)
            continue;
        // The reset package can't be picked before the subscription shows that it is offered; the
        // earlier selection then stays.
        if (option.kind == PriceOption::Kind::reset &&
            (m_state.resetLoading || !m_state.resetOffered))
            return;
        m_state.selected = type;
        settle();
        return;
    }
}

QCoro::Task<void> PlanDetailController::checkCoupon(QString code) {
    code = code.trimmed();
    if (code.isEmpty()) {
        // Nothing is sent, and an applied coupon stays applied.
        m_state.couponError = CouponError::input;
        emit changed();
        co_return;
    }
    // A check during an order would change what the order already sent.
    if (m_state.checking || m_state.ordering)
        co_return;
    m_state.checking = true;
    m_state.couponError = CouponError::none;
    // The earlier coupon is dropped before the answer comes, so a failed check leaves none applied
    // and the price goes back to the full one.
    m_memo.setCoupon(std::nullopt);
    emit changed();

    // The page may close and delete this controller during the wait. What the request needs is
    // copied to locals first, and self tells afterwards whether members may still be used.
    QPointer<PlanDetailController> self(this);
    ApiService *api = m_parts.api;
    const qint64 planId = m_plan.id;
    std::optional<Coupon> coupon;
    try {
        // Thrown inside the try, so a missing client takes the same path as a refused request and
        // the checking flag is cleared below.
        if (!api)
            throw std::logic_error("no panel client");
        QCoro::Task<Coupon> checking = api->checkCoupon(code, planId);
        coupon = co_await checking;
    } catch (...) {
        // The panel's reason is logged, not shown.
        commonPrint().log(QStringLiteral("coupon check failed: ") +
                          describeError(std::current_exception()));
    }
    if (!self)
        co_return;
    m_state.checking = false;
    if (coupon)
        m_memo.setCoupon(coupon);
    else
        m_state.couponError = CouponError::failed;
    emit changed();
}

QCoro::Task<void> PlanDetailController::buy() {
    // One order per purchase: a second press, an Enter and a click, or Buy
    // during a coupon check do nothing.
    if (m_state.ordering || m_state.checking)
        co_return;
    const PriceOption *selected = selectedOption();
    if (!selected)
        co_return;
    // A copy, because the selection may change while the order is being made; the price, the
    // discount and the code handed on must be those the order was sent with.
    const PriceOption option = *selected;
    const qint64 discountedPrice = m_memo.discounted(option.price);
    // The code the panel returned with the coupon, not the field's text.
    const std::optional<QString> code =
        m_memo.coupon() ? std::optional<QString>(m_memo.coupon()->code) : std::nullopt;
    m_state.ordering = true;
    emit changed();

    QPointer<PlanDetailController> self(this);
    ApiService *api = m_parts.api;
    const qint64 planId = m_plan.id;
    std::optional<QString> tradeNo;
    QString failure;
    try {
        if (!api)
            throw std::logic_error("no panel client");
        QCoro::Task<QString> creating = api->createOrder(planId, option.type, code);
        tradeNo = co_await creating;
    } catch (...) {
        // Unlike a coupon's failure, this text is also passed on, through orderFailed.
        failure = describeError(std::current_exception());
        commonPrint().log(QStringLiteral("order creation failed: ") + failure);
    }
    // The panel may have made the order although nobody is left to pay it, so its number goes to
    // the log.
    if (!self) {
        if (tradeNo)
            commonPrint().log(
                QStringLiteral("order ") + *tradeNo +
                QStringLiteral(" made after its page closed; it waits in the orders"));
        co_return;
    }
    // Cleared before any signal, so slots find the controller idle and a failed order can be tried
    // again.
    m_state.ordering = false;
    emit changed();
    if (!tradeNo) {
        emit orderFailed(failure);
        co_return;
    }
    emit ordered(PaymentStep{*tradeNo, code, option.price, discountedPrice});
}

} // namespace tw
