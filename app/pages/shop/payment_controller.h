#pragma once

// The payment page's logic, without widgets: it loads the order and the
// panel's payment channels, keeps the channel chosen, checks the order out,
// makes the payment dialogs' decisions (the status check of "I have paid",
// "Think again" and its cancel question) and cancels the order. The page
// owns it, draws its state, hands in the questions and turns its signals
// into dialogs, messages and moves; the dialogs only ask and show.
//
// Charged once: the order is in one state at a time (OrderState), and a
// checkout leaves only from `unpaid`. From the press on (the change-of-plan
// question included) Pay waits until the panel has said what became of the
// order: settled, handed to the browser or a QR code, or, when its answer
// never came or was a refusal, loaded again, and then the loaded status
// decides. A load that started before the last step of the order decides
// nothing, so a stale "waiting" cannot free Pay. A dialog runs one status
// check at a time, and nothing else while its cancel question is open; a
// cancellation goes out once. Nothing polls: the status is asked only when a
// dialog asks. What arrives after the page (and with it this controller) has
// gone is dropped.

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
    // Where the order stands, as far as this page knows.
    enum class OrderState {
        notLoaded,     // not loaded yet
        unpaid,        // loaded and waiting for payment (status 0): Pay may check it out
        submitting,    // a checkout, from the press to the panel's answer
        payingOutside, // the browser or a QR code takes the payment; a dialog asks the panel
        unknown,       // an answer that never came or a refusal: loaded again to find out
        settled,       // paid (status 1 or 3)
        cancelling,    // the cancellation runs
        cancelled,     // status 2
        closed,        // any other status (4, a deduction, or one we do not know)
    };
    // What the payment dialog waits for.
    enum class DialogStep {
        idle,
        checkingPaid,         // "I have paid": the status check
        checkingBeforeCancel, // "Think again": the status check
        askingCancel,         // "Think again": the cancel question is open
    };
    struct State {
        // The channel list's load (and any request the page waits for) runs.
        bool loading = true;
        OrderState orderState = OrderState::notLoaded;
        DialogStep dialogStep = DialogStep::idle;
        // The page is about to close after a payment or a cancellation made
        // here.
        bool leaving = false;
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
    // The question whether to cancel the order: true to cancel, false or
    // none not.
    using AskCancel = std::function<QCoro::Task<std::optional<bool>>()>;

    // What the checkout reaches outside itself: the panel client, the app
    // store (the payment counter) and the browser.
    struct Parts {
        ApiService *api = nullptr;
        AppStore *store = nullptr;
        std::function<bool(const QUrl &url, const QString &what)> openUrl;

        Parts() = default;
        Parts(const ScreenContext &context)
            : api(context.api)
            , store(context.store)
            , openUrl(context.shell.openUrl) {}
    };

    PaymentController(const Parts &parts, PaymentArgs args, QObject *parent = nullptr);

    const State &state() const { return m_state; }
    const PaymentArgs &args() const { return m_args; }
    std::optional<qint64> selectedId() const;
    // The amount to pay now: the order's total (the final price until it is
    // loaded) with the chosen channel's fees as the channel list has them.
    qint64 amountToPay() const;
    // Whether Pay may start a checkout now.
    bool canPay() const;
    // How Pay refuses presses while keeping the focus: busy from the press
    // until the panel has said what became of the order, inert while the
    // page leaves after a payment or a cancellation made here.
    enum class PayHold { none, busy, inert };
    PayHold payHold() const;

    // The channels and the order, side by side (the page's loader).
    [[nodiscard]] QCoro::Task<void> load();
    [[nodiscard]] QCoro::Task<void> fetchPaymentMethods();
    [[nodiscard]] QCoro::Task<void> fetchOrderDetail();
    // Chooses a channel of the list; loads the order when it is not there.
    void select(qint64 id);
    // The checkout; does nothing unless canPay().
    [[nodiscard]] QCoro::Task<void> submit(AskChangePlan askChangePlan);
    // "I have paid": asks the panel for the order's status and acts on it.
    // Does nothing unless a payment dialog is up and idle.
    [[nodiscard]] QCoro::Task<void> confirmPaid();
    // "Think again": asks the panel for the order's status; a paid order goes
    // on as paid, any other is cancelled only when `askCancel` says true.
    // Does nothing unless a payment dialog is up and idle.
    [[nodiscard]] QCoro::Task<void> thinkAgain(AskCancel askCancel);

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
    // The payment dialog closes (before what follows it).
    void closeDialog();
    // A dialog found the order paid (the counter is raised).
    void paidFromDialog();
    // The order was cancelled from a dialog.
    void cancelled();

private:
    const PaymentMethod *chosenMethod() const;
    bool dialogReady() const;
    // A step of this page moves the order: loads started before it decide
    // nothing.
    void moveTo(OrderState state);
    void spawnFetchOrder();
    void raisePaymentCounter();
    // The browser's part of a checkout answer: false when no browser took
    // the address; throws for an address that does not parse.
    bool openPaymentAddress(const QString &url);
    // The order's status, or none after a failure (told through message()).
    [[nodiscard]] QCoro::Task<std::optional<qint64>> queryStatus();
    // A dialog's button: its status check (`check`), then "I have paid"'s
    // act on the status or "Think again"'s question.
    [[nodiscard]] QCoro::Task<void> answerDialog(DialogStep check, AskCancel askCancel);
    // A dialog found the order paid: it closes and the page goes on as paid.
    void finishPaid();
    // "I have paid" on a status other than paid (none after a failure).
    void actOnStatus(std::optional<qint64> status);
    [[nodiscard]] QCoro::Task<void> askAndCancel(AskCancel askCancel);
    [[nodiscard]] QCoro::Task<void> cancelOrder();

    Parts m_parts;
    PaymentArgs m_args;
    State m_state;
    // Order loads by the order they started in: the last one started, the
    // one whose answer the state holds, and the last one started before the
    // order's last step.
    quint64 m_fetchesStarted = 0;
    quint64 m_fetchShown = 0;
    quint64 m_fetchesBeforeStep = 0;
};

} // namespace tw
