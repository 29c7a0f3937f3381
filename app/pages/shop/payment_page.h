#pragma once

// The page on which the customer pays one order: the order's amounts and
// deductions, the panel's payment channels, the amount to pay with the
// chosen channel's fees, and the checkout. The panel settles the order at
// once ("/home" after a second), or the browser opens the channel's page and
// the payment confirmation follows, or the QR-code dialog shows the payment
// data (payment_dialogs.h). Opened by pushing it, it completes with false
// after the order was cancelled from a dialog and with none otherwise.
//
//     auto paying = PaymentPage::open(this, PaymentArgs{tradeNo, coupon, price, discounted});
//
// Charged once: the checkout is guarded in code (one at a time, never while
// loading, never for an order the panel no longer waits for), and a failed
// checkout reloads the order so that its status shows what the panel did.
// Nothing polls: the status is asked only when a dialog button asks. Every
// delay runs on the page's clock and ends with the page, except the green
// success message that follows the move to "/home".

#include "models/panel_shop.h"
#include "pages/shop/payment_dialogs.h"
#include "widgets/transient_message.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tw {

class LoadStateView;
class PageClock;
class PaymentDialog;
class PaymentMethodCard;
struct PaymentDialogHooks;
class TintBox;

struct PaymentArgs {
    QString tradeNo;
    std::optional<QString> couponCode;
    qint64 originalPrice = 0; // cents, before any deduction
    qint64 finalPrice = 0;    // cents, after the coupon
};

class PaymentPage : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kHomeDelay{1000};
    static constexpr std::chrono::milliseconds kBuySuccessDelay{500};
    static constexpr std::chrono::milliseconds kBuySuccessDuration{4000};
    static constexpr std::chrono::milliseconds kCancelledPopDelay{500};
    static constexpr std::chrono::milliseconds kNoMethodDuration{2000};

    // Pushes the page (in a frame titled `orderPayment`) on the nearest
    // navigator of `from`.
    [[nodiscard]] static QCoro::Task<std::optional<bool>> open(const QWidget *from,
                                                               PaymentArgs args);

    explicit PaymentPage(PaymentArgs args, QWidget *parent = nullptr);
    ~PaymentPage() override;

    const PaymentArgs &args() const { return m_args; }
    bool isLoading() const { return m_loading; }
    bool isProcessing() const { return m_processing; }
    std::optional<QString> errorMessage() const { return m_error; }
    const QList<PaymentMethod> &methods() const { return m_methods; }
    const std::optional<OrderDetail> &order() const { return m_order; }
    std::optional<qint64> selectedId() const;
    // The amount to pay now: the order's total (the final price until it is
    // loaded) with the chosen channel's fees as the channel list has them.
    qint64 amountToPay() const;

    LoadStateView *view() const { return m_view; }
    QPushButton *payButton() const { return m_pay; }
    QList<PaymentMethodCard *> cards() const { return m_cards; }
    QWidget *noMethodNotice() const { return m_noMethods; }
    // The value of an order-box row by its message key ("tradeNo",
    // "amountToPay", "status" ...); null while the row is not shown.
    QLabel *rowValue(const QString &key) const;
    PageClock &clock() const { return *m_clock; }

    // The pay button's action.
    void submitPayment();
    // The error view's Retry.
    void retry();
    // The dialogs' status check: the order's status, or -1 after a failure
    // (shown here) or when the page has gone.
    [[nodiscard]] QCoro::Task<qint64> checkOrderStatus(QString tradeNo);

signals:
    // After every change of what the page shows.
    void changed();

protected:
    void changeEvent(QEvent *event) override;

private:
    void select(qint64 id);
    void loadBoth();
    void spawnFetchOrder();
    [[nodiscard]] QCoro::Task<void> fetchPaymentMethods();
    [[nodiscard]] QCoro::Task<void> fetchOrderDetail();
    [[nodiscard]] QCoro::Task<void> runSubmit();
    [[nodiscard]] QCoro::Task<std::optional<bool>> askChangePlan();
    [[nodiscard]] QCoro::Task<void> handleExternalPayment(QString url);
    void handleDirectPaymentSuccess();
    void handleQrCodePayment(const QString &data);
    void showDialog(PaymentDialog *dialog);
    void notify(TransientMessage message);
    PaymentDialogHooks dialogHooks();
    void paidFromDialog();
    void cancelFromDialog();
    [[nodiscard]] QCoro::Task<void> runCancel();
    const PaymentMethod *chosenMethod() const;
    bool canPay() const;

    void render();
    void rebuildOrderBox();
    void rebuildCards();
    QWidget *buildContent();

    PaymentArgs m_args;
    PageClock *m_clock;
    bool m_loading = true;
    bool m_processing = false;
    bool m_cancelling = false;
    std::optional<QString> m_error;
    QList<PaymentMethod> m_methods;
    std::optional<OrderDetail> m_order;
    std::optional<PaymentMethod> m_selected;

    LoadStateView *m_view = nullptr;
    TintBox *m_orderBox = nullptr;
    QWidget *m_rows = nullptr;
    QHash<QString, QLabel *> m_rowValues;
    QLabel *m_orderHeading = nullptr;
    QLabel *m_methodHeading = nullptr;
    QVBoxLayout *m_cardColumn = nullptr;
    QList<PaymentMethodCard *> m_cards;
    QWidget *m_noMethods = nullptr;
    QLabel *m_noMethodsText = nullptr;
    QPushButton *m_pay = nullptr;
    TintBox *m_instructions = nullptr;
    QList<QLabel *> m_instructionLines;
    QPointer<PaymentDialog> m_dialog;
};

} // namespace tw
