#pragma once

// The plan detail page's logic, without widgets: the option chosen, the
// reset-traffic offer following the account's subscription, the coupon
// check and Buy, which makes exactly one order on the panel.
//
// One order per purchase: Buy does nothing while an order or a coupon check
// runs, sets its flag before the request and sends the code the panel
// returned with the coupon. The panel client sends a change once, on a
// connection of its own, and nothing here sends it again: after a failure an
// order the panel did make waits in the order history. A check during an
// order would change what the order already sent, so none starts. Whatever
// arrives after the page (and with it this controller) has gone changes
// nothing and opens nothing.

#include "models/panel_shop.h"
#include "pages/screen_context.h"
#include "pages/shop/payment_step.h"
#include "pages/shop/plan_rules.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tw {

class PlanDetailController : public QObject {
    Q_OBJECT
public:
    enum class CouponError { none, input, failed };
    struct State {
        // The option's period key; none when no option can be chosen.
        std::optional<QString> selected;
        bool checking = false;
        bool ordering = false;
        CouponError couponError = CouponError::none;
        // No subscription is held yet: the reset option is being checked.
        bool resetLoading = true;
        bool resetOffered = false;
    };

    // What the purchase reaches outside itself: the panel client, the app
    // store (the subscription) and the wall clock (the reset offer).
    struct Parts {
        ApiService *api = nullptr;
        AppStore *store = nullptr;
        std::function<qint64()> nowSeconds;

        Parts() = default;
        Parts(const ScreenContext &context)
            : api(context.api)
            , store(context.store)
            , nowSeconds(context.shell.nowSeconds) {}
    };

    PlanDetailController(const Parts &parts, Plan plan, QObject *parent = nullptr);

    const Plan &plan() const { return m_plan; }
    const QList<PriceOption> &options() const { return m_options; }
    const State &state() const { return m_state; }
    const std::optional<Coupon> &appliedCoupon() const { return m_memo.coupon(); }
    // The price after the applied coupon (the price itself without one).
    qint64 discounted(qint64 price) { return m_memo.discounted(price); }
    const PriceOption *selectedOption() const;
    // The text under the coupon field; empty when none.
    QString couponErrorText() const;

    void select(const QString &type);
    // Asks the panel for the subscription once when none is held (the page
    // does it after its first paint). A failure leaves the reset option
    // checking and is only logged.
    void fetchSubscriptionOnce();
    // Checks `code` (trimmed); a blank code sends nothing and keeps an
    // applied coupon.
    [[nodiscard]] QCoro::Task<void> checkCoupon(QString code);
    [[nodiscard]] QCoro::Task<void> buy();

signals:
    void changed();
    // The panel made the order: the payment step follows.
    void ordered(const tw::PaymentStep &step);
    // The order failed; the client's text.
    void orderFailed(const QString &text);

private:
    void followSubscription();
    // The selection as the options allow now.
    void settle();

    Parts m_parts;
    Plan m_plan;
    QList<PriceOption> m_options;
    State m_state;
    DiscountMemo m_memo;
    bool m_subscriptionAsked = false;
};

} // namespace tw
