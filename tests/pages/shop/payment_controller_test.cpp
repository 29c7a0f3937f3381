// The payment controller over the panel stand-in: an order is charged once.
// A double press, a press while a checkout or its change-of-plan question is
// under way, a press after the panel settled the order, while the order is
// loaded again after a lost answer or while a payment dialog asks, a load
// that started before the checkout, and a failure followed by another press
// each send exactly the checkouts the rule allows. The dialogs' decisions:
// one status check at a time, "I have paid" by the status, a cancellation
// only when confirmed and once, and after a refused one the order's status
// decides whether Pay comes back.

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

using OrderState = PaymentController::OrderState;
using DialogStep = PaymentController::DialogStep;

struct ControllerFixture : test::ShopFixture {
    ControllerFixture() {
        // Enough on the account for channel 1, the balance, to settle at once.
        EXPECT_EQ(panel.admin(QStringLiteral("/__admin/account"), Json{{"balance", 100000}}), 200);
        QObject::connect(&controller, &PaymentController::message,
                         [this](const QString &text, PaymentController::Place) { shown << text; });
        QObject::connect(&controller, &PaymentController::settled, [this] { ++settled; });
        QObject::connect(&controller, &PaymentController::changed, [this] { ++changes; });
        QObject::connect(&controller, &PaymentController::closeDialog, [this] {
            ++dialogsClosed;
            cancelsWhenClosed = cancels();
        });
        QObject::connect(&controller, &PaymentController::paidFromDialog,
                         [this] { ++paidFromDialog; });
        QObject::connect(&controller, &PaymentController::cancelled, [this] { ++cancelled; });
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
    // The cancel question, answered when the test says so.
    PaymentController::AskCancel cancelQuestion() {
        return [this]() -> QCoro::Task<std::optional<bool>> {
            ++asked;
            answer = std::make_shared<Completer<std::optional<bool>>>();
            std::shared_ptr<Completer<std::optional<bool>>> pending = answer;
            QCoro::Task<std::optional<bool>> waiting = pending->future();
            co_return co_await waiting;
        };
    }
    static PaymentController::AskCancel noCancelQuestion() {
        return []() -> QCoro::Task<std::optional<bool>> {
            ADD_FAILURE() << "no cancel question here";
            co_return std::nullopt;
        };
    }
    // The waiting order checked out with channel 3: the QR dialog asks.
    void dialogAsks() {
        loadAndChoose(3);
        test::run(controller.submit(neverAsked()));
        ASSERT_EQ(controller.state().orderState, OrderState::payingOutside);
        ASSERT_EQ(checkouts(), 1);
    }
    static PaymentController::AskChangePlan neverAsked() {
        return [](bool) -> QCoro::Task<std::optional<bool>> {
            ADD_FAILURE() << "no change of plan here";
            co_return std::nullopt;
        };
    }
    int checkouts() { return int(panel.requests(kCheckoutRoute).size()); }
    int details() { return int(panel.requests(kOrderDetailRoute).size()); }
    int statusChecks() { return int(panel.requests(kStatusRoute).size()); }
    int cancels() { return int(panel.requests(kCancelRoute).size()); }
    int failures() const {
        return int(shown.filter(appLocalizations().paymentFailed() + QStringLiteral(": ")).size());
    }
    PaymentArgs waitingOrder() const {
        return PaymentArgs{kWaitingOrder, std::nullopt, 19900, 19900};
    }

    PaymentController controller{context, waitingOrder()};
    QStringList shown;
    int settled = 0;
    int changes = 0;
    int asked = 0;
    int dialogsClosed = 0;
    int cancelsWhenClosed = -1;
    int paidFromDialog = 0;
    int cancelled = 0;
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
        EXPECT_EQ(f.controller.state().orderState, OrderState::submitting);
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
        EXPECT_EQ(f.controller.state().orderState, OrderState::settled);
    }
}

// Until the panel has said that the order still waits, Pay sends nothing:
// not after it settled the order, not while the order is loaded again after
// a dropped answer, not while a payment dialog asks about it, and a reload
// afterwards does not bring it back.
TEST(PaymentController, NoSecondCheckoutUntilThePanelSaysTheOrderStillWaits) {
    enum class After { settledAtOnce, droppedAnswer, dialogAsks };
    const struct {
        const char *what;
        After after;
        qint64 channel;
        OrderState state;
    } cases[] = {
        {"after the balance settled it", After::settledAtOnce, 1, OrderState::settled},
        {"while it is loaded again after a dropped answer", After::droppedAnswer, 1,
         OrderState::unknown},
        {"while the QR dialog asks", After::dialogAsks, 3, OrderState::payingOutside},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ControllerFixture f;
        f.loadAndChoose(c.channel);
        if (c.after == After::droppedAnswer) {
            ASSERT_EQ(f.panel.admin(QStringLiteral("/__admin/override"),
                                    Json{{"path", toStd(kCheckoutRoute)}, {"drop", true}}),
                      200);
            // The reload the loss starts stays out while the test presses.
            f.panel.script(kOrderDetailRoute, 0, {}, 1, 300, true);
        }
        test::run(f.controller.submit(ControllerFixture::neverAsked()));
        EXPECT_EQ(f.controller.state().orderState, c.state);
        EXPECT_FALSE(f.controller.canPay());
        EXPECT_NE(f.controller.payHold(), PaymentController::PayHold::none);
        for (int press = 0; press < 2; ++press)
            test::run(f.controller.submit(ControllerFixture::neverAsked()));
        EXPECT_EQ(f.checkouts(), 1);
        EXPECT_EQ(f.failures(), c.after == After::droppedAnswer ? 1 : 0)
            << f.shown.join(QStringLiteral(" | ")).toStdString();
        if (c.after == After::droppedAnswer) {
            // The panel had made it: the reload says so, and Pay stays held.
            ASSERT_TRUE(test::waitUntil(
                [&] { return f.controller.state().orderState != OrderState::unknown; }));
            EXPECT_EQ(f.controller.state().orderState, OrderState::settled);
            test::run(f.controller.submit(ControllerFixture::neverAsked()));
            EXPECT_EQ(f.checkouts(), 1);
        }
        // A later load that says "waiting" frees nothing once the panel took
        // the checkout: the settlement stands, and a dialog goes on asking.
        const OrderState before = f.controller.state().orderState;
        ASSERT_EQ(f.panel.setOrder({{"trade_no", toStd(kWaitingOrder)}, {"status", 0}}), 200);
        test::run(f.controller.load());
        EXPECT_EQ(f.controller.state().order->status, 0);
        EXPECT_EQ(f.controller.state().orderState, before);
        EXPECT_FALSE(f.controller.canPay());
        test::run(f.controller.submit(ControllerFixture::neverAsked()));
        EXPECT_EQ(f.checkouts(), 1);
    }
}

// A load that started before the checkout may answer "waiting" after the
// checkout's answer was lost: it frees nothing; the reload after the loss
// decides.
TEST(PaymentController, ALoadFromBeforeTheCheckoutDecidesNothing) {
    ControllerFixture f;
    f.loadAndChoose(1);
    const Json waiting{{"data",
                        {{"trade_no", toStd(kWaitingOrder)},
                         {"type", 1},
                         {"status", 0},
                         {"total_amount", 19900}}}};
    // The early load gets the old word late; the reload waits longer still.
    f.panel.script(kOrderDetailRoute, 200, dumpJsonUtf8(waiting), 1, 600);
    f.panel.script(kOrderDetailRoute, 0, {}, 1, 2000, true);
    QCoro::Task<void> early = f.controller.fetchOrderDetail();
    ASSERT_EQ(f.panel.admin(QStringLiteral("/__admin/override"),
                            Json{{"path", toStd(kCheckoutRoute)}, {"drop", true}}),
              200);
    test::run(f.controller.submit(ControllerFixture::neverAsked()));
    ASSERT_FALSE(early.isReady()) << "the early load must answer after the loss";
    test::run(std::move(early));
    EXPECT_EQ(f.controller.state().order->status, 0);
    EXPECT_EQ(f.controller.state().orderState, OrderState::unknown);
    test::run(f.controller.submit(ControllerFixture::neverAsked()));
    EXPECT_EQ(f.checkouts(), 1);
    ASSERT_TRUE(
        test::waitUntil([&] { return f.controller.state().orderState != OrderState::unknown; }));
    EXPECT_EQ(f.controller.state().orderState, OrderState::settled);
    EXPECT_NE(f.controller.state().order->status, 0);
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

// "I have paid" while a dialog asks: one status check at a time (a second
// press and "Think again" meanwhile do nothing), then the status decides.
// A failed check says why and changes nothing.
TEST(PaymentController, IHavePaidChecksOnceAtATimeAndFollowsTheStatus) {
    const struct {
        std::optional<qint64> status; // none: the check fails
        OrderState state;
        int closed;
        int paid;
        QString message;
    } cases[] = {
        {0, OrderState::payingOutside, 0, 0, QStringLiteral("Order to be paid")},
        {4, OrderState::payingOutside, 0, 0, QStringLiteral("Order deduction")},
        {2, OrderState::cancelled, 1, 0, QStringLiteral("Order canceled")},
        {3, OrderState::settled, 1, 1, QString()},
        {std::nullopt, OrderState::payingOutside, 0, 0,
         QStringLiteral("Failed to check order status: : 查询失败")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status.value_or(-1));
        ControllerFixture f;
        f.dialogAsks();
        if (c.status) {
            ASSERT_EQ(f.panel.setOrder({{"trade_no", toStd(kWaitingOrder)}, {"status", *c.status}}),
                      200);
        } else {
            f.panel.scriptJson(kStatusRoute, 400, Json{{"message", "Exception: 查询失败"}});
        }
        const int shownBefore = int(f.shown.size());
        QCoro::Task<void> first = f.controller.confirmPaid();
        EXPECT_EQ(f.controller.state().dialogStep, DialogStep::checkingPaid);
        test::run(f.controller.confirmPaid());
        test::run(f.controller.thinkAgain(ControllerFixture::noCancelQuestion()));
        test::run(std::move(first));
        EXPECT_EQ(f.statusChecks(), 1);
        EXPECT_EQ(f.controller.state().dialogStep, DialogStep::idle);
        EXPECT_FALSE(f.controller.state().loading);
        EXPECT_EQ(f.controller.state().orderState, c.state);
        EXPECT_EQ(f.dialogsClosed, c.closed);
        EXPECT_EQ(f.paidFromDialog, c.paid);
        EXPECT_EQ(f.paymentCounter(), c.paid);
        const QStringList after = f.shown.mid(shownBefore);
        EXPECT_EQ(after, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_FALSE(f.controller.canPay());
        EXPECT_EQ(f.checkouts(), 1);
    }
}

// "Think again": a refused question cancels nothing; a confirmed one closes
// the dialog before the one cancellation leaves, and nothing else runs while
// the question is open.
TEST(PaymentController, ThinkAgainCancelsOnceAndOnlyWhenConfirmed) {
    ControllerFixture f;
    f.dialogAsks();
    for (const std::optional<bool> answer : {std::optional<bool>(false), std::optional<bool>()}) {
        QCoro::Task<void> asking = f.controller.thinkAgain(f.cancelQuestion());
        ASSERT_TRUE(test::waitUntil([&] { return f.answer != nullptr; }));
        f.answer->complete(answer);
        f.answer.reset();
        test::run(std::move(asking));
        EXPECT_EQ(f.controller.state().orderState, OrderState::payingOutside);
        EXPECT_EQ(f.controller.state().dialogStep, DialogStep::idle);
    }
    EXPECT_EQ(f.asked, 2);
    EXPECT_EQ(f.cancels(), 0);
    EXPECT_EQ(f.dialogsClosed, 0);

    QCoro::Task<void> confirming = f.controller.thinkAgain(f.cancelQuestion());
    ASSERT_TRUE(test::waitUntil([&] { return f.answer != nullptr; }));
    EXPECT_EQ(f.controller.state().dialogStep, DialogStep::askingCancel);
    const int checks = f.statusChecks();
    test::run(f.controller.confirmPaid());
    test::run(f.controller.thinkAgain(ControllerFixture::noCancelQuestion()));
    EXPECT_EQ(f.statusChecks(), checks);
    f.answer->complete(true);
    test::run(std::move(confirming));
    EXPECT_EQ(f.dialogsClosed, 1);
    EXPECT_EQ(f.cancelsWhenClosed, 0) << "the dialog closes first";
    EXPECT_EQ(f.cancels(), 1);
    EXPECT_EQ(f.cancelled, 1);
    EXPECT_EQ(f.controller.state().orderState, OrderState::cancelled);
    EXPECT_TRUE(f.shown.contains(appLocalizations().orderCanceled()));
    test::run(f.controller.thinkAgain(ControllerFixture::noCancelQuestion()));
    EXPECT_EQ(f.cancels(), 1);
    EXPECT_FALSE(f.controller.canPay());
}

// A cancellation refused or failed after the dialog closed: the order is
// loaded again, and Pay comes back only when it still waits (a refusal may
// mean it was paid meanwhile).
TEST(PaymentController, AfterARefusedCancellationTheOrdersStatusDecidesAboutPay) {
    const struct {
        const char *what;
        int httpStatus;
        Json answer;
        qint64 orderStatus;
        OrderState state;
        QString message;
    } cases[] = {
        {"refused, still waiting", 200, Json{{"data", false}}, 0, OrderState::unpaid,
         QStringLiteral("Order cancel failed, please try again later")},
        {"failed, paid meanwhile", 400, Json{{"message", "Exception: 只可以取消待支付订单"}}, 3,
         OrderState::settled, QStringLiteral("Failed to cancel order: 只可以取消待支付订单")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ControllerFixture f;
        f.dialogAsks();
        f.panel.scriptJson(kCancelRoute, c.httpStatus, c.answer);
        QCoro::Task<void> confirming = f.controller.thinkAgain(f.cancelQuestion());
        ASSERT_TRUE(test::waitUntil([&] { return f.answer != nullptr; }));
        ASSERT_EQ(f.panel.setOrder({{"trade_no", toStd(kWaitingOrder)}, {"status", c.orderStatus}}),
                  200);
        // The reload the refusal starts stays out while the test looks.
        f.panel.script(kOrderDetailRoute, 0, {}, 1, 300, true);
        f.answer->complete(true);
        test::run(std::move(confirming));
        EXPECT_TRUE(f.shown.contains(c.message))
            << f.shown.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(f.cancelled, 0);
        EXPECT_EQ(f.controller.state().orderState, OrderState::unknown);
        EXPECT_FALSE(f.controller.canPay());
        ASSERT_TRUE(test::waitUntil(
            [&] { return f.controller.state().orderState != OrderState::unknown; }));
        EXPECT_EQ(f.controller.state().orderState, c.state);
        EXPECT_EQ(f.controller.canPay(), c.state == OrderState::unpaid);
    }
}

} // namespace
} // namespace tw
