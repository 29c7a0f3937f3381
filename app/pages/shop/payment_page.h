#pragma once

// The page on which the customer pays one order: the order's amounts and
// deductions, the panel's payment channels, the amount to pay with the
// chosen channel's fees, and the checkout. The panel settles the order at
// once ("/home" after a second), or the browser opens the channel's page and
// the payment confirmation follows, or the QR-code dialog shows the payment
// data (payment_dialogs.h). Opened by pushing it, it completes with false
// after the order was cancelled from a dialog and with none otherwise.
//
//     auto paying = PaymentPage::open(this, PaymentArgs{tradeNo, coupon, price, discounted},
//                                     parts);
//
// The logic (the order's state, the once-only checkout, the dialogs'
// decisions, the cancellation) is the PaymentController's (payment_controller.h); the page draws
// its state in a LoadingPage and turns its signals into dialogs and moves. Every delay runs on the
// page's clock and ends with the page, except the green success message that follows the move to
// "/home".

#include "models/panel_shop.h"
#include "pages/screen_context.h"
#include "pages/shop/payment_controller.h"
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

class ChannelIconCache;
class LoadingPage;
class LoadStateView;
class PageClock;
class PaymentDialog;
class PaymentMethodCard;
class TintBox;

class PaymentPage : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kHomeDelay{1000};
    static constexpr std::chrono::milliseconds kBuySuccessDelay{500};
    static constexpr std::chrono::milliseconds kBuySuccessDuration{4000};
    static constexpr std::chrono::milliseconds kCancelledPopDelay{500};
    static constexpr std::chrono::milliseconds kNoMethodDuration{2000};

    // The checkout's parts, the routes (home after a payment), a maker of
    // the page's clocks and the channels' icons.
    struct Parts {
        PaymentController::Parts checkout;
        ScreenRoutes routes;
        std::function<PageClock *(QObject *owner)> makeClock;
        ChannelIconCache *channelIcons = nullptr;

        Parts(const ScreenContext &context)
            : checkout(context)
            , routes(context.routes)
            , makeClock(context.makeClock)
            , channelIcons(context.channelIcons) {}
    };

    // Pushes the page (in a frame titled `orderPayment`) on the nearest
    // navigator of `from`. `openerBar`: the opener's bar at its bottom (Buy
    // now), which a message the page leaves behind stands above.
    [[nodiscard]] static QCoro::Task<std::optional<bool>>
    open(const QWidget *from, PaymentArgs args, const Parts &parts, QWidget *openerBar = nullptr);

    PaymentPage(const Parts &parts, PaymentArgs args, QWidget *parent = nullptr);
    ~PaymentPage() override;

    PaymentController *controller() const { return m_controller; }
    const PaymentArgs &args() const { return m_controller->args(); }
    bool isLoading() const { return m_controller->state().loading; }
    // A checkout runs, from the press to the panel's answer.
    bool isProcessing() const {
        return m_controller->state().orderState == PaymentController::OrderState::submitting;
    }
    std::optional<QString> errorMessage() const { return m_controller->state().error; }
    const QList<PaymentMethod> &methods() const { return m_controller->state().methods; }
    const std::optional<OrderDetail> &order() const { return m_controller->state().order; }
    std::optional<qint64> selectedId() const { return m_controller->selectedId(); }
    qint64 amountToPay() const { return m_controller->amountToPay(); }

    LoadingPage *loadingPage() const { return m_frame; }
    LoadStateView *view() const;
    QPushButton *payButton() const { return m_pay; }
    QList<PaymentMethodCard *> cards() const { return m_cards; }
    QWidget *noMethodNotice() const { return m_noMethods; }
    // The value of an order-box row by its message key ("tradeNo",
    // "amountToPay", "status" ...); null while the row is not shown.
    QLabel *rowValue(const QString &key) const;
    PageClock &clock() const { return *m_clock; }

    // The pay button's action.
    void submitPayment();

signals:
    // After every change of what the page shows.
    void changed();

protected:
    void changeEvent(QEvent *event) override;

private:
    void showMessage(const QString &text, PaymentController::Place place);
    void goHomeAfterSettling();
    void showDialog(PaymentDialog *dialog);
    void goHome();
    void closeAfterCancelling();

    void render();
    void rebuildOrderBox();
    void rebuildCards();
    QWidget *buildContent();

    PaymentController *m_controller;
    ScreenRoutes m_routes;
    std::function<PageClock *(QObject *owner)> m_makeClock;
    ChannelIconCache *m_channelIcons;
    PageClock *m_clock;
    // The channel list the cards were built for.
    QList<PaymentMethod> m_cardMethods;

    LoadingPage *m_frame = nullptr;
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
    // The opener's bar at its bottom, if any.
    QPointer<QWidget> m_openerBar;
};

} // namespace tw
