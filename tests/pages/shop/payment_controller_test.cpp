// The payment controller over the panel stand-in: an order is charged once.
// A double press, a press while a checkout or its change-of-plan question is
// under way, a checkout the panel made whose answer was lost, and a failure
// followed by another press each send exactly the checkouts the rule allows;
// a cancellation goes out once; a failed status check answers -1 and says
// why.

#include "pages/shop/payment_controller.h"

#include "shop_fixture.h"

#include "common/completer.h"
#include "l10n/app_localizations.h"

#include "event_loop.h"

#include <gtest/gtest.h>

#include <memory>

namespace tw {
namespace {

using test::kCancelRoute;
using test::kCheckoutRoute;
using test::kWaitingOrder;

const QString kOrderDetailRoute = QStringLiteral("/api/v1/user/order/detail");
const QString kStatusRoute = QStringLiteral("/api/v1/user/order/check");

struct ControllerFixture : test::ShopFixture {
    ControllerFixture() {
        // Enough on the account for channel 1, the balance, to settle at once.
        EXPECT_EQ(panel.admin(QStringLiteral("/__admin/account"), Json{{"balance", 100000}}), 200);
        QObject::connect(&controller, &PaymentController::message,
                         [this](const QString &text, PaymentController::Place) { shown << text; });
        QObject::connect(&controller, &PaymentController::settled, [this] { ++settled; });
        QObject::connect(&controller, &PaymentController::changed, [this] { ++changes; });
    }
    // Waits (a limit only against a hang) until the order reload a failed
    // checkout starts has come back: the panel seeing the request is not
    // enough, its answer must have reached the controller.
    bool waitForTheReload(int changesBefore) {
        return test::waitUntil([&] { return changes > changesBefore; });
    }
    // The waiting order and its channels loaded, `channel` chosen.
    void loadAndChoose(qint64 channel) {
        test::run(controller.load());
        ASSERT_TRUE(controller.state().order);
        controller.select(channel);
        ASSERT_TRUE(controller.canPay());
    }
    // The change-of-plan question, answered when the test says so.
    PaymentController::AskChangePlan question() {
        return [this](bool) -> QCoro::Task<std::optional<bool>> {
            ++asked;
            answer = std::make_shared<Completer<std::optional<bool>>>();
            std::shared_ptr<Completer<std::optional<bool>>> pending = answer;
            QCoro::Task<std::optional<bool>> waiting = pending->future();
            co_return co_await waiting;
        };
    }
    static PaymentController::AskChangePlan neverAsked() {
        return [](bool) -> QCoro::Task<std::optional<bool>> {
            ADD_FAILURE() << "no change of plan here";
            co_return std::nullopt;
        };
    }
    int checkouts() { return int(panel.requests(kCheckoutRoute).size()); }
    int details() { return int(panel.requests(kOrderDetailRoute).size()); }
    PaymentArgs waitingOrder() const {
        return PaymentArgs{kWaitingOrder, std::nullopt, 19900, 19900};
    }

    PaymentController controller{context, waitingOrder()};
    QStringList shown;
    int settled = 0;
    int changes = 0;
    int asked = 0;
    std::shared_ptr<Completer<std::optional<bool>>> answer;
};

TEST(PaymentController, OnePressOneCheckoutWhateverElseIsPressedMeanwhile) {
    enum class Way { twiceAtOnce, againMidRequest, againDuringTheQuestion };
    const struct {
        const char *what;
        Way way;
    } cases[] = {
        {"a double press (or Enter twice)", Way::twiceAtOnce},
        {"a press while the checkout's answer is on its way", Way::againMidRequest},
        {"a press while the change-of-plan question is open", Way::againDuringTheQuestion},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ControllerFixture f;
        if (c.way == Way::againDuringTheQuestion) {
            ASSERT_EQ(f.panel.setOrder({{"trade_no", toStd(kWaitingOrder)}, {"type", 3}}), 200);
        }
        f.loadAndChoose(1); // the balance: settled at once
        const bool planChange = c.way == Way::againDuringTheQuestion;
        if (c.way == Way::againMidRequest)
            f.panel.script(kCheckoutRoute, 0, {}, 1, 300, true);
        QCoro::Task<void> first =
            f.controller.submit(planChange ? f.question() : ControllerFixture::neverAsked());
        EXPECT_TRUE(f.controller.state().processing);
        EXPECT_FALSE(f.controller.canPay());
        switch (c.way) {
        case Way::twiceAtOnce:
            break;
        case Way::againMidRequest:
            ASSERT_TRUE(test::waitUntil([&] { return f.checkouts() == 1; }));
            break;
        case Way::againDuringTheQuestion:
            ASSERT_EQ(f.asked, 1);
            break;
        }
        test::run(f.controller.submit(ControllerFixture::neverAsked()));
        if (planChange) {
            EXPECT_EQ(f.checkouts(), 0) << "nothing goes out before the answer";
            f.answer->complete(true);
        }
        test::run(std::move(first));
        EXPECT_EQ(f.asked, planChange ? 1 : 0);
        EXPECT_EQ(f.checkouts(), 1);
        EXPECT_EQ(f.settled, 1);
        EXPECT_EQ(f.paymentCounter(), 1);
        EXPECT_FALSE(f.controller.state().processing);
    }
}

TEST(PaymentController, AnUnansweredChangeOfPlanSendsNothingAndFreesPay) {
    for (const std::optional<bool> answer : {std::optional<bool>(false), std::optional<bool>()}) {
        ControllerFixture f;
        ASSERT_EQ(f.panel.setOrder({{"trade_no", toStd(kWaitingOrder)}, {"type", 3}}), 200);
        f.loadAndChoose(2);
        QCoro::Task<void> submitting = f.controller.submit(f.question());
        f.answer->complete(answer);
        test::run(std::move(submitting));
        EXPECT_EQ(f.checkouts(), 0);
        EXPECT_TRUE(f.controller.canPay());
    }
}

TEST(PaymentController, AFailedCheckoutReloadsTheOrderAndTheNextPressSendsOneMore) {
    ControllerFixture f;
    f.loadAndChoose(2);
    const int detailsBefore = f.details();
    f.panel.scriptJson(kCheckoutRoute, 400, Json{{"message", "Exception: 通道繁忙"}});
    test::run(f.controller.submit(ControllerFixture::neverAsked()));
    const int changesAfterCheckout = f.changes;
    EXPECT_EQ(f.checkouts(), 1);
    EXPECT_TRUE(f.shown.contains(QStringLiteral("Payment failed: 提交支付失败: 通道繁忙")))
        << f.shown.join(QStringLiteral(" | ")).toStdString();
    // The order is asked for again; it still waits, so Pay is free again.
    ASSERT_TRUE(f.waitForTheReload(changesAfterCheckout));
    EXPECT_EQ(f.details(), detailsBefore + 1);
    EXPECT_EQ(f.controller.state().order->status, 0);
    EXPECT_TRUE(f.controller.canPay());
    // The customer presses again: exactly one more checkout, which settles.
    f.controller.select(1);
    test::run(f.controller.submit(ControllerFixture::neverAsked()));
    EXPECT_EQ(f.checkouts(), 2);
    EXPECT_EQ(f.settled, 1);
    EXPECT_EQ(f.paymentCounter(), 1);
}

// The panel settled the order but the connection dropped before its answer:
// the page reports a failure, yet the reloaded order no longer waits, so
// nothing can charge it again.
TEST(PaymentController, ACheckoutThePanelMadeIsNotSentAgainAfterItsAnswerWasLost) {
    ControllerFixture f;
    f.loadAndChoose(1);
    ASSERT_EQ(f.panel.admin(QStringLiteral("/__admin/override"),
                            Json{{"path", toStd(kCheckoutRoute)}, {"drop", true}}),
              200);
    const int detailsBefore = f.details();
    test::run(f.controller.submit(ControllerFixture::neverAsked()));
    const int changesAfterCheckout = f.changes;
    EXPECT_EQ(f.settled, 0);
    ASSERT_TRUE(f.waitForTheReload(changesAfterCheckout));
    EXPECT_EQ(f.details(), detailsBefore + 1);
    ASSERT_TRUE(f.controller.state().order);
    EXPECT_NE(f.controller.state().order->status, 0);
    EXPECT_FALSE(f.controller.canPay());
    test::run(f.controller.submit(ControllerFixture::neverAsked()));
    EXPECT_EQ(f.checkouts(), 1);
    EXPECT_EQ(f.paymentCounter(), 0);
}

// The customer presses Pay, leaves the page while the checkout is on its
// way and opens the order again: the new page finds it no longer waiting,
// and nothing it offers sends a second checkout.
TEST(PaymentController, LeavingDuringTheCheckoutAndComingBackSendsNoSecond) {
    ControllerFixture f;
    auto left = std::make_unique<PaymentController>(f.context, f.waitingOrder());
    test::run(left->load());
    left->select(1); // the balance: settled at once
    ASSERT_TRUE(left->canPay());
    f.panel.script(kCheckoutRoute, 0, {}, 1, 300, true);
    QCoro::Task<void> pressed = left->submit(ControllerFixture::neverAsked());
    ASSERT_TRUE(test::waitUntil([&] { return f.checkouts() == 1; }));
    left.reset(); // the page is closed with its controller
    test::run(std::move(pressed));

    test::run(f.controller.load());
    ASSERT_TRUE(f.controller.state().order);
    EXPECT_NE(f.controller.state().order->status, 0);
    f.controller.select(1);
    EXPECT_FALSE(f.controller.canPay());
    for (int press = 0; press < 2; ++press)
        test::run(f.controller.submit(ControllerFixture::neverAsked()));
    EXPECT_EQ(f.checkouts(), 1);
    EXPECT_EQ(f.settled, 0);
}

TEST(PaymentController, NoCheckoutBeforeTheOrderIsLoadedOrForAnOrderNoLongerWaiting) {
    ControllerFixture f;
    // Nothing loaded, nothing chosen.
    test::run(f.controller.submit(ControllerFixture::neverAsked()));
    EXPECT_EQ(f.checkouts(), 0);
    ASSERT_EQ(f.panel.setOrder({{"trade_no", toStd(kWaitingOrder)}, {"status", 2}}), 200);
    test::run(f.controller.load());
    f.controller.select(1);
    EXPECT_FALSE(f.controller.canPay());
    test::run(f.controller.submit(ControllerFixture::neverAsked()));
    EXPECT_EQ(f.checkouts(), 0);
}

TEST(PaymentController, ACancellationGoesOutOnceAndAFailedStatusCheckAnswersMinusOne) {
    ControllerFixture f;
    f.loadAndChoose(3);
    int cancelled = 0;
    QObject::connect(&f.controller, &PaymentController::cancelled, [&] { ++cancelled; });
    QCoro::Task<void> first = f.controller.cancelOrder();
    test::run(f.controller.cancelOrder());
    test::run(std::move(first));
    EXPECT_EQ(int(f.panel.requests(kCancelRoute).size()), 1);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(f.shown.contains(appLocalizations().orderCanceled()));

    f.panel.scriptJson(kStatusRoute, 400, Json{{"message", "Exception: 查询失败"}});
    EXPECT_EQ(test::run(f.controller.checkOrderStatus(kWaitingOrder)), -1);
    EXPECT_TRUE(f.shown.contains(QStringLiteral("Failed to check order status: : 查询失败")))
        << f.shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(f.controller.state().loading);
}

} // namespace
} // namespace tw
