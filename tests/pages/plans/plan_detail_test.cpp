// The plan detail page against the panel stand-in: header and options, the
// reset-traffic offer following the subscription, the coupon check, the
// summary, and Buy, which makes exactly one order whatever the customer does
// and however the connection behaves.

#include "common/bidi_text.h"
#include "plans_fixture.h"

#include "l10n/app_localizations.h"
#include "l10n/toolkit_locale.h"
#include "log/spawn_logged.h"
#include "pages/shop/payment_page.h"
#include "pages/shop/plan_busy_button.h"
#include "pages/shop/plan_detail_page.h"
#include "pages/shop/plan_option_card.h"
#include "panel/api_service.h"
#include "providers/account_states.h"
#include "widgets/button_busy.h"
#include "widgets/context.h"
#include "widgets/navigator.h"
#include "widgets/transient_message.h"

#include "log_capture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace tw::test {
namespace {

const QString kMonth = QStringLiteral("month_price");
const QString kReset = QStringLiteral("reset_price");

// Adds to PlansTest the steps these tests share: opening a plan, making a subscription with a
// given usage, applying a coupon, and reading back the order requests.
class PlanDetailTest : public PlansTest {
protected:
    // Plan 1 of the stand-in (monthly 1990, quarterly 5490, yearly 19900,
    // reset 990, renewable, 100 GB, 3 devices) on a page in a window.
    PlanDetailPage *openPlan(QSize size = {1000, 700}, qint64 id = 1) {
        // run() waits for the plan, so the page is built with its options ready. Payments are
        // recorded before the page is hosted, so none can be missed.
        auto *page = new PlanDetailPage(context(), run(api->fetchPlanDetail(id)));
        recordPayments(page);
        host(page, size);
        return page;
    }
    // A subscription of plan `planId` that has used `percent` of 100 GB.
    SubscribeInfo subscription(qint64 planId, double percent, qint64 expiresIn = 86400) {
        SubscribeInfo s;
        s.plan.id = planId;
        // Counted from the fixture's `now`: 0 gives a subscription that ends at this very moment,
        // the default one that still has time left.
        s.expiredAt = now + expiresIn;
        s.transferEnable = 100'000'000;
        // The usage is split over upload and download, since the page must judge their sum. With
        // 80 percent, 80,000,000 of 100,000,000 are used, 40,000,000 each way. `d` is the
        // remainder, so halving loses nothing.
        s.u = qint64(percent * 1'000'000) / 2;
        s.d = qint64(percent * 1'000'000) - s.u;
        return s;
    }
    // Enter in the field starts the check, and the helper returns once it has ended, whether the
    // code was accepted or not. A failed ASSERT leaves only this helper, so the calling test goes
    // on.
    void applyCoupon(PlanDetailPage *page, const QString &code) {
        page->couponField()->setText(code);
        QTest::keyClick(page->couponField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([page] { return !page->isChecking(); }));
    }
    // The types in the order of the cards, so comparing the list also checks the order of the
    // options.
    static QStringList types(const PlanDetailPage *page) {
        QStringList out;
        for (const PlanOptionCard *card : page->optionCards())
            out << card->face().type;
        return out;
    }
    // The form fields of the order requests received.
    static QList<QUrlQuery> orderRequests() {
        QList<QUrlQuery> out;
        for (const Json &r : standin().requests(apiPath("/user/order/save")))
            out << QUrlQuery(QString::fromStdString(r["body"].get<std::string>()));
        return out;
    }
};

TEST_F(PlanDetailTest, HeaderOptionsAndTheCheckingResetCard) {
    // Judged before the page is shown: once shown, the stand-in may answer the
    // subscription fetch while the window's first events are delivered.
    auto *page = new PlanDetailPage(context(), run(api->fetchPlanDetail(1)));
    // Until the page is hosted nothing else owns it, so this pointer deletes it if an ASSERT ends
    // the test early. Ownership is released when the page goes to host().
    std::unique_ptr<PlanDetailPage> owner(page);
    // Direction marks are invisible characters around mixed text. They are taken out so the
    // comparison is about the words and numbers only.
    EXPECT_EQ(withoutDirectionMarks(page->nameLabel()->text()), QStringLiteral("标准套餐"));
    EXPECT_EQ(withoutDirectionMarks(page->headerLine()->text()),
              QStringLiteral("Traffic: 100 GB  |  Device: 3"));
    EXPECT_EQ(types(page), (QStringList{kMonth, "quarter_price", "year_price", kReset}));
    EXPECT_EQ(page->selectedType(), kMonth);
    const PlanOptionCard *year = page->optionCard(QStringLiteral("year_price"));
    // A year costs 19900, and 19900 / 12 is 1658.33, shown as ¥16.58.
    EXPECT_EQ(withoutDirectionMarks(year->face().perMonth), QStringLiteral("¥16.58/Monthly"));
    EXPECT_EQ(withoutDirectionMarks(year->accessibleName()), QStringLiteral("Yearly ¥199.00"));

    // No subscription is held yet: the reset card checks and takes no tap.
    PlanOptionCard *reset = page->optionCard(kReset);
    EXPECT_TRUE(reset->face().loading);
    EXPECT_FALSE(reset->isEnabled());
    reset->click();
    EXPECT_EQ(page->selectedType(), kMonth);
    // Still 0, although the page has been built and clicked: the fetch belongs to the first paint,
    // so a page never shown costs the panel nothing.
    EXPECT_EQ(arrivals("/user/getSubscribe"), 0);
    // After the first paint the page asks for the subscription; the demo
    // account has used about 10 % of its plan, so the offer goes.
    host(owner.release());
    // The loading state ends with the panel's answer. Only then does a missing offer mean "not
    // offered" and not "not known yet".
    ASSERT_TRUE(waitUntil([page] { return !page->resetLoading(); }));
    EXPECT_EQ(arrivals("/user/getSubscribe"), 1);
    EXPECT_FALSE(page->resetOffered());
    EXPECT_FALSE(reset->isVisible());
}

TEST_F(PlanDetailTest, TheResetOfferFollowsTheSubscription) {
    // Set before the page opens, so the page finds a subscription at once. 80 percent is the
    // lowest usage that earns the offer; 79.9 below does not.
    account->subscribeInfo().set(subscription(1, 80.0));
    PlanDetailPage *page = openPlan();
    PlanOptionCard *reset = page->optionCard(kReset);
    ASSERT_TRUE(page->resetOffered());
    EXPECT_TRUE(reset->isVisible());
    reset->click();
    EXPECT_EQ(page->selectedType(), kReset);
    // No wait is needed after the click: selection and summary change together within it.
    EXPECT_EQ(page->summaryValue(QStringLiteral("packagePeriod"))->text(),
              QStringLiteral("Reset-traffic"));
    // Three to a row at 1000 px: the reset card alone on the second row.
    QWidget *grid = reset->parentWidget();
    // Heights are valid only after the layout has run, so pending events are delivered before
    // measuring.
    drainEvents();
    const int twoRows = grid->height();
    const int cell = reset->height();
    // The usage drops: the offer goes and the selection gives way.
    account->subscribeInfo().set(subscription(1, 79.9));
    // Checked straight after the state was set: the page follows the account state directly. The
    // chosen reset option has vanished, so the selection falls back to the monthly one, not to
    // nothing.
    EXPECT_FALSE(page->resetOffered());
    EXPECT_FALSE(reset->isVisible());
    EXPECT_EQ(page->selectedType(), kMonth);
    // Its row, now empty, takes no room under the other options.
    drainEvents();
    // Exactly one card high: an empty second row must not even leave its spacing behind.
    EXPECT_EQ(grid->height(), cell);
    EXPECT_LT(grid->height(), twoRows);
    // Expiry exactly now still counts.
    account->subscribeInfo().set(subscription(1, 95.0, 0));
    EXPECT_TRUE(page->resetOffered());
    drainEvents();
    // With the offer back the grid takes its second row again, so hiding the card was not final.
    EXPECT_EQ(grid->height(), twoRows);
    EXPECT_EQ(arrivals("/user/getSubscribe"), 0); // one was held: nothing fetched
}

TEST_F(PlanDetailTest, APlanWithoutAChoosableOptionCannotBeBought) {
    // The only price is the reset, and it is offered for the plan the customer holds. The
    // subscription is for plan 1 and this is plan 3, so even 90 percent used gives no offer and
    // nothing is left to choose.
    Plan resetOnly;
    resetOnly.id = 3;
    resetOnly.renew = 1;
    resetOnly.resetPrice = 990;
    account->subscribeInfo().set(subscription(1, 90.0)); // another plan
    auto *page = new PlanDetailPage(context(), resetOnly);
    host(page);
    // With no option the selection is empty, not some default type, and both the summary and Buy
    // depend on that.
    EXPECT_EQ(page->selectedType(), std::nullopt);
    EXPECT_FALSE(page->summaryCard()->isVisible());
    EXPECT_FALSE(page->buyButton()->isEnabled());
    EXPECT_EQ(page->buyButton()->label(), QStringLiteral("Buy now"));

    // The fallback plan yields no cards at all, another way to end up without a choice; Buy must
    // be off here too.
    auto *none = new PlanDetailPage(context(), Plan::detailFallback());
    host(none);
    EXPECT_TRUE(none->optionCards().isEmpty());
    EXPECT_FALSE(none->buyButton()->isEnabled());
}

TEST_F(PlanDetailTest, CouponCheckAndPrices) {
    PlanDetailPage *page = openPlan();
    applyCoupon(page, QStringLiteral("  MINUS5 "));
    ASSERT_TRUE(page->appliedCoupon().has_value());
    EXPECT_EQ(page->couponError(), QString());
    // Called on the spot, so the list can be const. Each recorded body is parsed as JSON, the
    // format of the coupon check.
    const QList<Json> checks = [] {
        QList<Json> out;
        for (const Json &r : standin().requests(apiPath("/user/coupon/check")))
            out << *parseJson(QString::fromStdString(r["body"].get<std::string>()));
        return out;
    }();
    // Ends the test before `checks[0]` if nothing was sent, and shows that one Enter made one
    // request.
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks[0]["code"], "MINUS5"); // trimmed
    const PlanOptionCard *month = page->optionCard(kMonth);
    // MINUS5 takes 500 off: 1990 - 500 = 1490, shown as ¥14.90. The card keeps its full price
    // beside the reduced one.
    EXPECT_EQ(withoutDirectionMarks(month->face().discounted), QStringLiteral("¥14.90"));
    EXPECT_EQ(withoutDirectionMarks(month->face().price), QStringLiteral("¥19.90"));
    EXPECT_EQ(withoutDirectionMarks(page->couponBoxText()->text()), QStringLiteral("Sale: -¥5.00"));
    struct Row {
        const char *key;
        const char *text;
    };
    // The same sum must be right in each row: 19.90 at first, 5.00 off, 14.90 left to pay.
    for (const Row &r :
         {Row{"packagePeriod", "Monthly"}, Row{"originalPrice", "¥19.90"}, Row{"sale", "-¥5.00"},
          Row{"saleBack", "¥14.90"}, Row{"amountToPay", "¥14.90"}})
        EXPECT_EQ(withoutDirectionMarks(page->summaryValue(QLatin1String(r.key))->text()),
                  QString::fromUtf8(r.text))
            << r.key;
    EXPECT_TRUE(page->summaryValue(QStringLiteral("originalPrice"))->font().strikeOut());

    // Blank: the prompt, and the coupon stays.
    page->couponField()->setText(QStringLiteral("   "));
    // The blank code is caught on the page: the count of requests stays at 1 below, and the coupon
    // already applied survives.
    page->checkButton()->click();
    EXPECT_EQ(page->couponError(), QStringLiteral("Please input the coupon code"));
    EXPECT_TRUE(page->appliedCoupon().has_value());
    EXPECT_EQ(arrivals("/user/coupon/check"), 1);

    // A second coupon replaces the first everywhere.
    applyCoupon(page, QStringLiteral("WELCOME20"));
    EXPECT_EQ(withoutDirectionMarks(page->appliedCoupon()->code), QStringLiteral("WELCOME20"));
    // 20 percent of 1990 is 398, which leaves 1592. The discount starts from the full price; taken
    // from the earlier 1490 it would have given 1192.
    EXPECT_EQ(withoutDirectionMarks(month->face().discounted), QStringLiteral("¥15.92"));
    EXPECT_EQ(withoutDirectionMarks(page->summaryValue(QStringLiteral("amountToPay"))->text()),
              QStringLiteral("¥15.92"));

    // Refused codes and unreadable coupons: the failure, no coupon.
    struct Failure {
        const char *what;
        QByteArray scripted; // empty: the stand-in's own answer
    };
    // The first round starts with WELCOME20 still applied, so it also shows that a failed check
    // drops the earlier coupon. A blank field, by contrast, keeps it.
    for (const Failure &f :
         {Failure{"unknown code", {}},
          Failure{"limit_plan_ids not a list",
                  R"({"data":{"code":"X","type":1,"value":5,"limit_plan_ids":"1,2"}})"},
          Failure{"no data", R"({"status":"ok"})"}}) {
        if (!f.scripted.isEmpty())
            standin().script(apiPath("/user/coupon/check"), 200, f.scripted);
        applyCoupon(page, QStringLiteral("NOPE"));
        EXPECT_EQ(page->couponError(), QStringLiteral("Failed to check coupon")) << f.what;
        EXPECT_FALSE(page->appliedCoupon().has_value()) << f.what;
        EXPECT_TRUE(page->optionCard(kMonth)->face().discounted.isEmpty()) << f.what;
    }
}

TEST_F(PlanDetailTest, BuyOrdersWithThePanelsCodeAndOpensThePayment) {
    // Without this the seeded order would still be waiting, and the panel would refuse the new
    // one.
    cancelWaitingOrders();
    PlanDetailPage *page = openPlan();
    // The order takes the code the panel returned, not what the field says later.
    applyCoupon(page, QStringLiteral("MINUS5"));
    page->couponField()->setText(QStringLiteral("SOMETHING ELSE"));
    page->buyButton()->click();
    // True as soon as the click returns, long before the panel answers. A second press in that
    // time is held off by this.
    EXPECT_TRUE(page->isOrdering());
    EXPECT_TRUE(page->buyButton()->isBusy());
    // The kit's busy state: presses refused, the focus kept, "Loading..." told.
    EXPECT_TRUE(ButtonBusy::isBusy(page->buyButton()));
    EXPECT_TRUE(ButtonBusy::refusesPresses(page->buyButton()));
    ASSERT_TRUE(waitUntil([this] { return !payments.isEmpty(); }));
    EXPECT_FALSE(page->isOrdering());
    ASSERT_EQ(payments.size(), 1);
    EXPECT_FALSE(payments[0].tradeNo.isEmpty());
    // The payment carries the applied code although the field was changed afterwards, so the code,
    // the discount and the order stay in step.
    EXPECT_EQ(payments[0].couponCode, QStringLiteral("MINUS5"));
    EXPECT_EQ(payments[0].price, 1990);
    // 1990 - 500, the amount the summary showed at the moment of buying.
    EXPECT_EQ(payments[0].discountedPrice, 1490);
    const QList<QUrlQuery> orders = orderRequests();
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0].queryItemValue(QStringLiteral("period")), kMonth);
    EXPECT_EQ(orders[0].queryItemValue(QStringLiteral("plan_id")), QStringLiteral("1"));
    EXPECT_EQ(orders[0].queryItemValue(QStringLiteral("coupon_code")), QStringLiteral("MINUS5"));
    // The panel charges what the page showed.
    EXPECT_EQ(run(api->fetchOrderDetail(payments[0].tradeNo)).totalAmount, 1490);
    // The payment page for it opens on top, with what the page showed.
    ASSERT_TRUE(waitUntil([this] { return window->findChild<PaymentPage *>() != nullptr; }));
    // A reference into the open payment page, valid only while that page exists.
    const PaymentArgs &args = window->findChild<PaymentPage *>()->args();
    EXPECT_EQ(args.tradeNo, payments[0].tradeNo);
    EXPECT_EQ(args.couponCode, QStringLiteral("MINUS5"));
    EXPECT_EQ(args.originalPrice, 1990);
    EXPECT_EQ(args.finalPrice, 1490);
}

TEST_F(PlanDetailTest, APercentCouponCostsOnThePanelWhatThePageShows) {
    // A generated catalogue: plan 1 costs 1099 a month; 20 % off is 879.2.
    ASSERT_EQ(standin().admin(QStringLiteral("/__admin/seed"), Json{{"plans", 2}}), 200);
    cancelWaitingOrders();
    PlanDetailPage *page = openPlan();
    // 20 percent of 1099 is 219.8, which leaves 879.2. No such amount can be paid, so page and
    // panel must both round to 879; otherwise the customer would be charged something other than
    // the ¥8.79 on the screen.
    applyCoupon(page, QStringLiteral("WELCOME20"));
    EXPECT_EQ(withoutDirectionMarks(page->summaryValue(QStringLiteral("amountToPay"))->text()),
              QStringLiteral("¥8.79"));
    page->buyButton()->click();
    ASSERT_TRUE(waitUntil([this] { return !payments.isEmpty(); }));
    EXPECT_EQ(payments[0].price, 1099);
    EXPECT_EQ(payments[0].discountedPrice, 879);
    EXPECT_EQ(run(api->fetchOrderDetail(payments[0].tradeNo)).totalAmount, 879);
}

TEST_F(PlanDetailTest, AFailedOrderShowsTheClientsTextAndChangesNothing) {
    // The seeded order still waits for payment: the panel refuses a new one.
    PlanDetailPage *page = openPlan();
    applyCoupon(page, QStringLiteral("MINUS5"));
    // Not the default option, so the later check can tell a selection that was kept from one that
    // was reset.
    page->select(QStringLiteral("year_price"));
    page->buyButton()->click();
    // The click has already set the ordering state, so this waits for the refusal to come back.
    ASSERT_TRUE(waitUntil([page] { return !page->isOrdering(); }));
    EXPECT_EQ(shownMessage(),
              QStringLiteral("创建订单失败: 您有未付款或开通中的订单，请稍后再试或将其取消"));
    TransientMessageView *failure = TransientMessageView::current();
    EXPECT_EQ(failure->message().colour, colorScheme(page).error);
    // The message stands above the buy bar: the button's label never shows
    // through it, and it stays clear of the button when the window resizes.
    QWidget *window = page->window();
    // The message and the button may have different parents, so both rectangles are moved into
    // window coordinates before they are compared.
    const auto inWindow = [window](const QWidget *w) {
        return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    };
    ASSERT_TRUE(failure->isVisible());
    EXPECT_FALSE(inWindow(failure).intersects(inWindow(page->buyButton())));
    // A narrower window moves the button, and the message has to move with it. Events are drained
    // first, so both have their new places when they are compared.
    window->resize(400, 640);
    drainEvents();
    EXPECT_FALSE(inWindow(failure).intersects(inWindow(page->buyButton())));
    EXPECT_TRUE(payments.isEmpty());
    EXPECT_EQ(page->selectedType(), QStringLiteral("year_price"));
    EXPECT_EQ(page->appliedCoupon()->code, QStringLiteral("MINUS5"));
    // Selection, coupon and button are as before, so the customer can cancel the old order and
    // press Buy again without entering anything twice.
    EXPECT_TRUE(page->buyButton()->isEnabled());
}

// "Order canceled" is told while the payment page still covers the plan
// detail and stays once the page has closed: it stands above Buy now then,
// not over it.
TEST_F(PlanDetailTest, TheCancelledOrdersMessageStandsAboveBuyNowOnTheWayBack) {
    cancelWaitingOrders();
    PlanDetailPage *page = openPlan();
    page->buyButton()->click();
    ASSERT_TRUE(waitUntil([this] { return window->findChild<PaymentPage *>() != nullptr; }));
    drainEvents();
    PaymentPage *payment = window->findChild<PaymentPage *>();
    // The message is emitted on the payment page's controller directly, which tests where it is
    // placed without going through a real cancellation.
    emit payment->controller()->message(appLocalizations().orderCanceled(),
                                        PaymentController::Place::window);
    closeRoute(payment);
    // A missing PaymentPage means it has been deleted and not merely hidden. `payment` points to
    // nothing from here on.
    ASSERT_TRUE(waitUntil([this] { return window->findChild<PaymentPage *>() == nullptr; }));
    drainEvents();
    TransientMessageView *told = TransientMessageView::current();
    ASSERT_NE(told, nullptr);
    ASSERT_EQ(told->text(), appLocalizations().orderCanceled());
    // A button that is not visible might not overlap the message for the wrong reason, so its
    // visibility is required first.
    ASSERT_TRUE(page->buyButton()->isVisible());
    QWidget *shownIn = page->window();
    const auto inWindow = [shownIn](const QWidget *w) {
        return QRect(w->mapTo(shownIn, QPoint(0, 0)), w->size());
    };
    EXPECT_FALSE(inWindow(told).intersects(inWindow(page->buyButton())));
}

TEST_F(PlanDetailTest, OnePurchaseMakesOneOrder) {
    enum class Way { doubleClick, enterThenClick, clickWhileSlow, closeMidRequest, dropped };
    // `payments` is how many times the page hands over to the payment page. The number of order
    // requests is not listed, because it must be 1 in each case.
    struct Case {
        const char *what;
        Way way;
        int payments;
    };
    const QList<Case> cases = {
        {"double click", Way::doubleClick, 1},
        {"Enter then a click", Way::enterThenClick, 1},
        {"a click during a slow answer", Way::clickWhileSlow, 1},
        {"closing the page mid-request", Way::closeMidRequest, 0},
        {"a dropped connection", Way::dropped, 0},
    };
    // The cases share one fixture, so each begins by clearing what the last one left: the panel's
    // data, the login, the waiting order and the recorded payments.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        standin().reset(); // also ends the session
        run(api->login(standin().demoEmail(), standin().demoPassword()));
        cancelWaitingOrders();
        payments.clear();
        LogCapture log;
        // Becomes null when the page is deleted. One case destroys the window with the page in it,
        // and the wait below must be able to notice that.
        QPointer<PlanDetailPage> page = openPlan();
        const QString path = apiPath("/user/order/save");
        switch (c.way) {
        case Way::doubleClick:
            page->buyButton()->click();
            page->buyButton()->click();
            // Calls buy() directly, past the button that refuses presses while busy, so the page's
            // own guard against a second order is tested too.
            spawnLogged(page->buy(), QStringLiteral("second buy"));
            break;
        case Way::enterThenClick:
            page->buyButton()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(page->buyButton(), Qt::Key_Return);
            page->buyButton()->click();
            break;
        case Way::clickWhileSlow:
        case Way::closeMidRequest:
            // Slows the answer to the order so that there is time to act while the request is
            // under way.
            standin().script(path, 0, {}, 1, 300, true);
            page->buyButton()->click();
            // The request must have reached the panel first. Otherwise closing the page could
            // simply prevent the order, which is a different case.
            ASSERT_TRUE(waitUntil([] { return arrivals("/user/order/save") == 1; }));
            page->buyButton()->click();
            spawnLogged(page->buy(), QStringLiteral("buy while waiting"));
            // Destroying the window takes the page with it while its order is still being
            // answered. The order exists on the panel, but nobody is left to be shown a payment
            // page.
            if (c.way == Way::closeMidRequest)
                window.reset();
            break;
        case Way::dropped:
            // The connection is cut for this path, so the page cannot know whether the order was
            // made. It must not send the request again by itself, as that could make a second
            // order.
            standin().admin(QStringLiteral("/__admin/override"),
                            Json{{"path", toStd(path)}, {"drop", true}});
            page->buyButton()->click();
            break;
        }
        // After closing there is no page left to ask, so the end of the request is recognised by
        // its line in the log.
        if (c.way == Way::closeMidRequest) {
            ASSERT_TRUE(waitUntil([&log] { return log.contains(QStringLiteral("made after")); }));
        } else {
            ASSERT_TRUE(waitUntil([page] { return page && !page->isOrdering(); }));
        }
        // Gives a late second request or payment the chance to turn up before the counts are read.
        drainEvents();
        EXPECT_EQ(arrivals("/user/order/save"), 1);
        EXPECT_EQ(payments.size(), c.payments);
        if (c.way == Way::dropped) {
            // The panel made the order; the customer finds it in the orders.
            EXPECT_FALSE(shownMessage().isEmpty());
            bool waiting = false;
            // An order with status 0 is one that still waits for payment, so the customer has not
            // lost it although the page reported a failure.
            for (const Order &o : run(api->fetchOrders()).data)
                waiting = waiting || o.status == 0;
            EXPECT_TRUE(waiting);
        }
    }
}

TEST_F(PlanDetailTest, CheckAndBuyExcludeEachOther) {
    cancelWaitingOrders();
    PlanDetailPage *page = openPlan();
    // The coupon check is slowed here, so Buy can be tried while it is running.
    standin().script(apiPath("/user/coupon/check"), 0, {}, 1, 300, true);
    page->couponField()->setText(QStringLiteral("MINUS5"));
    page->checkButton()->click();
    ASSERT_TRUE(page->isChecking());
    EXPECT_FALSE(page->buyButton()->isEnabled());
    // Calls buy() itself, since a disabled button would not let a click through. It has to return
    // without starting an order, which the next line reads at once.
    spawnLogged(page->buy(), QStringLiteral("buy during a check"));
    EXPECT_FALSE(page->isOrdering());
    ASSERT_TRUE(waitUntil([page] { return !page->isChecking(); }));
    EXPECT_TRUE(page->buyButton()->isEnabled());
    page->buyButton()->click();
    EXPECT_FALSE(page->checkButton()->isEnabled()); // and no check during an order
    ASSERT_TRUE(waitUntil([this] { return !payments.isEmpty(); }));
    EXPECT_EQ(payments[0].couponCode, QStringLiteral("MINUS5"));
    // Exactly one: the attempt during the check was turned away and not kept for later.
    EXPECT_EQ(arrivals("/user/order/save"), 1);
}

TEST_F(PlanDetailTest, TwoColumnsUpTo600AndThreeAbove) {
    struct Case {
        int width;
        int perRow;
        std::optional<double> ratio; // none: the cards' floor height holds
    };
    // 600 is the last width with two columns, and 601 already has three. At 600 and 1000 the cards
    // are two and three times as wide as they are high; just above the edge three narrow cards
    // would be too low, so the minimum height decides instead.
    for (const Case &c : {Case{600, 2, 2.0}, Case{601, 3, std::nullopt}, Case{1000, 3, 3.0}}) {
        PlanDetailPage *page = openPlan({c.width, 800});
        const QList<PlanOptionCard *> cards = page->optionCards();
        int perRow = 0;
        // Counts the cards at the same height as the first one. At 1000 px the monthly, quarterly
        // and yearly cards share its y and the reset card sits below, which gives 3.
        for (const PlanOptionCard *card : cards)
            perRow += card->y() == cards[0]->y() ? 1 : 0;
        EXPECT_EQ(perRow, c.perRow) << c.width;
        if (c.ratio) {
            // The tolerance leaves room for sizes rounded to whole pixels.
            EXPECT_NEAR(double(cards[0]->width()) / cards[0]->height(), *c.ratio, 0.05) << c.width;
        }
    }
}

TEST_F(PlanDetailTest, APaidResetOrderZeroesTheUsedTraffic) {
    // The stand-in's account hook refuses what it cannot take.
    struct Admin {
        const char *body;
        int status;
    };
    // A negative amount, an unknown plan, a number sent as text, a fraction and a list in place of
    // an object are refused with 400. The last entry is valid and shows that the hook does not
    // simply refuse everything.
    for (const Admin &a :
         {Admin{R"({"u":-1})", 400}, Admin{R"({"plan_id":99})", 400}, Admin{R"({"d":"5"})", 400},
          Admin{R"({"balance":1.5})", 400}, Admin{"[]", 400}, Admin{R"({"balance":5000})", 200}})
        EXPECT_EQ(
            standin().admin(QStringLiteral("/__admin/account"), *parseJson(QByteArray(a.body))),
            a.status)
            << a.body;
    for (const char *seed : {R"({"plans":-1})", R"({"plans":"3"})", R"({"plans":1001})", "{}"})
        EXPECT_EQ(standin().admin(QStringLiteral("/__admin/seed"), *parseJson(QByteArray(seed))),
                  400)
            << seed;

    // 90 % of 100 GB used on plan 1: the reset is offered.
    ASSERT_EQ(standin().admin(QStringLiteral("/__admin/account"),
                              Json{{"plan_id", 1},
                                   {"u", 50'000'000'000},
                                   {"d", 40'000'000'000},
                                   {"transfer_enable", 100'000'000'000},
                                   {"expired_at", now + 86400}}),
              200);
    cancelWaitingOrders();
    PlanDetailPage *page = openPlan();
    // No subscription was put into the account state here, so the page fetches the one just set on
    // the panel: 50 + 40 of 100 billion used, 90 percent.
    ASSERT_TRUE(waitUntil([page] { return !page->resetLoading(); }));
    ASSERT_TRUE(page->resetOffered());
    page->optionCard(kReset)->click();
    page->buyButton()->click();
    ASSERT_TRUE(waitUntil([this] { return !payments.isEmpty(); }));
    EXPECT_EQ(payments[0].price, 990);
    // The reset travels as an ordinary order whose period is the reset type, with its own price of
    // 990.
    EXPECT_EQ(orderRequests()[0].queryItemValue(QStringLiteral("period")), kReset);
    EXPECT_EQ(run(api->submitPayment(payments[0].tradeNo, 1))["type"], -1);
    // Read from the panel again, so the zeros are the panel's own record and not something the
    // page assumed.
    const SubscribeInfo after = run(api->fetchSubscribeInfo()).data;
    EXPECT_EQ(after.u, 0);
    EXPECT_EQ(after.d, 0);
    // The page follows: below 80 % the offer goes.
    run(account->fetchSubscribeInfo());
    // The account state has been fetched anew, and the open page reacts to it: 0 percent used is
    // below the limit.
    EXPECT_FALSE(page->resetOffered());
}

TEST_F(PlanDetailTest, TabReachesEveryControl) {
    // 90 percent used, so the reset card is offered and belongs to the controls that Tab must
    // reach.
    account->subscribeInfo().set(subscription(1, 90.0));
    PlanDetailPage *page = openPlan();
    // Focus moves only within an active window; without this focusWidget() could be null.
    QApplication::setActiveWindow(window.get());
    page->couponField()->setFocus(Qt::TabFocusReason);
    QSet<QWidget *> reached;
    // More steps than the page should have controls, so the walk can pass them all. The focused
    // widget is noted before each Tab, which includes the field it starts from.
    for (int i = 0; i < 20; ++i) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (PlanOptionCard *card : page->optionCards())
        EXPECT_TRUE(reached.contains(card)) << card->face().type.toStdString();
    EXPECT_TRUE(reached.contains(page->checkButton()));
    EXPECT_TRUE(reached.contains(page->buyButton()));
    // Enter and Space choose a card.
    PlanOptionCard *year = page->optionCard(QStringLiteral("year_price"));
    year->setFocus(Qt::TabFocusReason);
    QTest::keyClick(year, Qt::Key_Return);
    EXPECT_EQ(page->selectedType(), QStringLiteral("year_price"));
    // The button's spoken name carries the amount, so choosing a card by keyboard must change it
    // as well: 19900 becomes ¥199.00.
    EXPECT_EQ(withoutDirectionMarks(page->buyButton()->accessibleName()),
              QStringLiteral("Buy now ¥199.00"));
}

TEST_F(PlanDetailTest, ALanguageSwitchShowsAtOnce) {
    PlanDetailPage *page = openPlan();
    // The page is already open, so its texts have to be replaced in place. Nothing is built again
    // in this test.
    applyToolkitLocale(LocaleId::fromString(QStringLiteral("zh_CN")));
    drainEvents();
    EXPECT_EQ(page->buyButton()->label(), appLocalizations().buyNow());
    // Comparing with the app's own text alone would also pass if the switch had done nothing,
    // because both sides would still be English.
    EXPECT_NE(page->buyButton()->label(), QStringLiteral("Buy now"));
    EXPECT_EQ(page->optionCard(kMonth)->face().label, appLocalizations().month());
    EXPECT_EQ(page->summaryValue(QStringLiteral("packagePeriod"))->text(),
              appLocalizations().month());
    // The reset card's captions are the same in every language.
    EXPECT_EQ(PlanOptionCard::checkingCaption(), QStringLiteral("检查资格中..."));
    // Goes back to English for the tests that follow, which compare with English texts, and checks
    // the switch in the other direction too.
    applyToolkitLocale(LocaleId::fromString(QStringLiteral("en")));
    drainEvents();
    EXPECT_EQ(page->buyButton()->label(), QStringLiteral("Buy now"));
}

} // namespace
} // namespace tw::test
