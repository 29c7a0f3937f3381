#pragma once

// The payment page's logic, without widgets: it loads the order and the
// panel's payment channels, keeps the channel chosen, checks the order out,
// answers the dialogs' status checks and cancels the order. The page owns it,
// draws its state, hands in the change-of-plan question and turns its
// signals into dialogs, messages and moves.
//
// Charged once: a checkout starts only when the order is loaded, waits for
// payment (status 0) and none is under way, and the flag holds from the
// first press to the answer, the change-of-plan question included. A failed
// checkout reloads the order, so that Pay follows what the panel did with
// it. A cancellation runs once at a time. Nothing polls: the status is asked
// only when a dialog asks. What arrives after the page (and with it this
// controller) has gone is dropped.

#include "models/panel_shop.h"
#include "pages/screen_context.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tw {

// The order the page is opened for.
struct PaymentArgs {
    QString tradeNo;
    std::optional<QString> couponCode;
    qint64 originalPrice = 0; // cents, before any deduction
    qint64 finalPrice = 0;    // cents, after the coupon
};

class PaymentController : public QObject {
    Q_OBJECT
public:
    struct State {
        // The channel list's load (and any request the page waits for) runs.
        bool loading = true;
        // A checkout runs, from the press to the panel's answer.
        bool processing = false;
        bool cancelling = false;
        std::optional<QString> error;
        QList<PaymentMethod> methods;
        std::optional<OrderDetail> order;
        // The channel tapped, as it was then.
        std::optional<PaymentMethod> selected;
    };
    // Where a message shows: on the page, with the payment dialog while one
    // covers the page (a page under a dialog shows nothing), or with the
    // window when the page closes right after it (it reads where the
    // customer lands).
    enum class Place { page, overDialog, window };
    // The change-of-plan question, worded for an order that deducts what the
    // old plan has left (`surplus`) or not: true to go on, false or none not.
    using AskChangePlan = std::function<QCoro::Task<std::optional<bool>>(bool surplus)>;

    PaymentController(const ScreenContext &context, PaymentArgs args, QObject *parent = nullptr);

    const State &state() const { return m_state; }
    const PaymentArgs &args() const { return m_args; }
    std::optional<qint64> selectedId() const;
    // The amount to pay now: the order's total (the final price until it is
    // loaded) with the chosen channel's fees as the channel list has them.
    qint64 amountToPay() const;
    // Whether Pay may start a checkout now.
    bool canPay() const;

    // The channels and the order, side by side (the page's loader).
    [[nodiscard]] QCoro::Task<void> load();
    [[nodiscard]] QCoro::Task<void> fetchPaymentMethods();
    [[nodiscard]] QCoro::Task<void> fetchOrderDetail();
    // Chooses a channel of the list; loads the order when it is not there.
    void select(qint64 id);
    // The checkout; does nothing unless canPay().
    [[nodiscard]] QCoro::Task<void> submit(AskChangePlan askChangePlan);
    // The dialogs' status check: the order's status, or -1 after a failure
    // (told through message()).
    [[nodiscard]] QCoro::Task<qint64> checkOrderStatus(QString tradeNo);
    // A dialog found the order paid.
    void confirmPaid();
    // A dialog's confirmed cancellation; one at a time.
    [[nodiscard]] QCoro::Task<void> cancelOrder();

signals:
    void changed();
    void message(const QString &text, tw::PaymentController::Place place);
    // The channel list came back empty (a short notice).
    void noPaymentMethod();
    // The checkout settled the order at once (the counter is raised).
    void settled();
    // The browser took the payment address: the confirmation follows.
    void openedInBrowser();
    // The payment data to show as a QR code.
    void qrCodeReady(const QString &data);
    // A dialog found the order paid (the counter is raised).
    void paidFromDialog();
    // The order was cancelled from a dialog.
    void cancelled();

private:
    const PaymentMethod *chosenMethod() const;
    void spawnFetchOrder();
    void raisePaymentCounter();
    // The browser's part of a checkout answer; throws for an address that
    // does not parse.
    void openPaymentAddress(const QString &url);

    ScreenContext m_context;
    PaymentArgs m_args;
    State m_state;
};

} // namespace tw
