// The order history and the traffic page over the panel stand-in, and the
// whole road of one purchase: an order made through the panel client, paid
// by QR code, confirmed, and shown as completed.

#include "pages/shop/payment_dialogs.h"
#include "pages/shop/payment_method_card.h"
#include "pages/shop/payment_page.h"
#include "pages/shop/qr_code_view.h"
#include "pages/shop/traffic_detail_page.h"
#include "tabs/orders/orders_tab.h"

#include "accessible_walk.h"
#include "shop_fixture.h"

#include "l10n/app_localizations.h"
#include "l10n/locale_id.h"
#include "l10n/toolkit_locale.h"
#include "widgets/base_navigator.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/load_state_view.h"
#include "widgets/scaffold.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <ctime>

namespace tw {
namespace {

using test::kCancelRoute;
using test::kCheckoutRoute;
using test::kWaitingOrder;

// The route serves twice: tests script the panel's next answer on it and count the requests that
// reached it, which is how a fetch, or the lack of one, is proved.
const QString kOrders = QStringLiteral("/api/v1/user/order/fetch");
const QString kTraffic = QStringLiteral("/api/v1/user/stat/getTrafficLog");

// Opens the history sheet over whatever is on top, so the last test can open it after a whole
// purchase as well as at the start.
struct OrdersFixture : test::ShopFixture {
    // Returns once the first load has ended, with content, empty or error. The result is null when
    // no sheet came up, so callers wrap the call in ASSERT_TRUE. The check in here is an EXPECT
    // because GoogleTest's ASSERT macros work only in functions that return void.
    OrdersTab *openOrders() {
        OrdersTab::openSheet(topHost(), context);
        flush();
        tab = topOf<OrdersTab>();
        if (tab) {
            EXPECT_TRUE(waitFor([this] { return !tab->isLoading(); }));
        }
        return tab;
    }
    // Turns null by itself when the sheet is destroyed, so a test never holds a dangling tab.
    QPointer<OrdersTab> tab;
};

TEST(OrdersTab, ShowsTheOrdersWithButtonsOnlyForTheWaitingOne) {
    OrdersFixture f;
    ASSERT_TRUE(f.openOrders());
    EXPECT_EQ(f.tab->view()->state(), LoadStateView::State::content);
    const QList<Order> &orders = f.tab->model()->records();
    ASSERT_EQ(orders.size(), 3);
    for (const Order &order : orders) {
        // Status 0 is the order that still waits for payment. For the other statuses both lookups
        // must return null, not a hidden or disabled button.
        const bool waiting = order.status == 0;
        EXPECT_EQ(f.tab->cancelButton(order.tradeNo) != nullptr, waiting) << order.status;
        EXPECT_EQ(f.tab->payButton(order.tradeNo) != nullptr, waiting);
    }
    QPushButton *pay = f.tab->payButton(kWaitingOrder);
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->accessibleName(), QStringLiteral("Pay ") + kWaitingOrder);
    // isVisibleTo asks whether the button would show once the list does, so the check does not
    // depend on the window being on the screen.
    EXPECT_TRUE(pay->isVisibleTo(f.tab->list()));
    const QString card = f.tab->model()->index(0).data(Qt::AccessibleTextRole).toString();
    EXPECT_TRUE(card.contains(QStringLiteral("Trade number:") + kWaitingOrder))
        << card.toStdString();
    // The sheet's title and width.
    auto *frame = commonScaffoldState(f.tab);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->title(), QStringLiteral("Orders"));
}

TEST(OrdersTab, EmptyAndFailedLists) {
    {
        OrdersFixture f;
        // Scripted before the sheet opens, because opening it sends the first fetch. A 200 with no
        // orders must end as empty, not as an error.
        f.panel.scriptJson(kOrders, 200, Json{{"data", Json::array()}});
        ASSERT_TRUE(f.openOrders());
        EXPECT_EQ(f.tab->view()->state(), LoadStateView::State::empty);
        EXPECT_EQ(f.tab->view()->emptyText(), QStringLiteral("No order record"));
    }
    {
        OrdersFixture f;
        // The text expected below has lost the word "Exception" but keeps the colon after it, so
        // two colons meet behind the prefix.
        f.panel.scriptJson(kOrders, 400, Json{{"message", "Exception: 服务繁忙"}});
        ASSERT_TRUE(f.openOrders());
        EXPECT_EQ(f.tab->view()->state(), LoadStateView::State::error);
        EXPECT_EQ(f.tab->view()->errorText(),
                  QStringLiteral("Failed to get order info: : 服务繁忙"));
        // The scripted failure answers one fetch only. The retry gets the seeded orders, and the
        // state goes from error to content.
        f.tab->view()->retryButton()->click();
        ASSERT_TRUE(f.waitFor([&] { return !f.tab->isLoading(); }));
        EXPECT_EQ(f.tab->view()->state(), LoadStateView::State::content);
        // F5 fetches again.
        const int before = int(f.panel.requests(kOrders).size());
        QTest::keyClick(f.tab->list(), Qt::Key_F5);
        // Both halves are needed: isLoading() is also false before the key has had its effect, and
        // the higher count shows that a new request reached the panel.
        ASSERT_TRUE(f.waitFor([&] {
            return f.panel.requests(kOrders).size() > size_t(before) && !f.tab->isLoading();
        }));
    }
}

TEST(OrdersTab, CopyPutsExactlyTheTradeNumberOnTheClipboard) {
    OrdersFixture f;
    ASSERT_TRUE(f.openOrders());
    // Clears text left by an earlier test, which could otherwise make the comparison pass.
    QGuiApplication::clipboard()->clear();
    const QModelIndex first = f.tab->model()->index(0);
    // The row's rectangle is worked out from the card's, which visualRect gives in viewport
    // coordinates. That is why the click goes to the viewport and not to the list.
    const QRect row = OrderCardDelegate::tradeRowRect(f.tab->list()->visualRect(first));
    QTest::mouseClick(f.tab->list()->viewport(), Qt::LeftButton, {}, row.center());
    f.flush();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), f.tab->model()->records()[0].tradeNo);
    // back() must not be called on an empty list, so this check has to stop the test.
    ASSERT_FALSE(f.messages.shown.isEmpty());
    EXPECT_EQ(f.messages.shown.back().text, QStringLiteral("Order number copied to clipboard"));
    EXPECT_EQ(f.messages.shown.back().duration, std::chrono::milliseconds(1000));
    // Ctrl+C on the current card.
    f.tab->list()->setCurrentIndex(f.tab->model()->index(2));
    // The clipboard still holds the first card's number here, so the third card is made current:
    // only a new copy can match.
    QTest::keyClick(f.tab->list(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), f.tab->model()->records()[2].tradeNo);
}

TEST(OrdersTab, CancelOutcomes) {
    // A 200 whose data is false counts as a failure just like a 400; only the 400 brings a reason
    // to append. In the first row status and answer are not sent, see the use of refetched below.
    const struct {
        int status;
        Json answer;
        QString message;
        bool refetched;
    } cases[] = {
        {200, Json{{"data", true}}, QStringLiteral("Order canceled successfully"), true},
        {200, Json{{"data", false}}, QStringLiteral("Order cancel failed, please try again later"),
         false},
        {400, Json{{"message", "Exception: 只可以取消待支付订单"}},
         QStringLiteral("Order cancel failed, please try again later: 只可以取消待支付订单"),
         false},
    };
    for (const auto &c : cases) {
        OrdersFixture f;
        ASSERT_TRUE(f.openOrders());
        const int fetches = int(f.panel.requests(kOrders).size());
        // The success case is left to the panel's own route, because the order must really change
        // there for the new fetch to report status 2. A scripted answer would leave the order
        // waiting.
        if (!c.refetched)
            f.panel.scriptJson(kCancelRoute, c.status, c.answer);
        QPushButton *cancel = f.tab->cancelButton(kWaitingOrder);
        ASSERT_TRUE(cancel);
        cancel->click();
        // The flag holds a second press back; only this order's button waits.
        EXPECT_TRUE(f.tab->isCancelling(kWaitingOrder));
        // Busy with its ring, keeping its place and the focus.
        EXPECT_TRUE(ButtonBusy::isBusy(cancel));
        EXPECT_TRUE(cancel->isEnabled());
        // Calls the tab directly, past the button, so the guard in cancelOrder itself is tested
        // and not only the busy button. The single request counted below proves it.
        f.tab->cancelOrder(f.tab->model()->records()[0]);
        // The message and the end of loading are waited for separately, since a success also
        // starts a fetch whose result is checked below.
        ASSERT_TRUE(f.waitFor([&] { return f.messages.texts().contains(c.message); }));
        ASSERT_TRUE(f.waitFor([&] { return !f.tab->isLoading(); }));
        EXPECT_EQ(f.panel.requests(kCancelRoute).size(), 1u);
        EXPECT_FALSE(f.tab->isCancelling(kWaitingOrder));
        EXPECT_EQ(int(f.panel.requests(kOrders).size()) > fetches, c.refetched);
        // After a refusal the old list stays, so the order is still at 0 and its button must take
        // presses again. After a success the fetched list shows 2, cancelled.
        if (!c.refetched) {
            EXPECT_EQ(f.tab->model()->records()[0].status, 0);
            EXPECT_FALSE(ButtonBusy::refusesPresses(f.tab->cancelButton(kWaitingOrder)));
        } else {
            EXPECT_EQ(f.tab->model()->records()[0].status, 2);
        }
    }
}

// The page gets its arguments from the order on the card: no coupon, and the same 19900 as
// original and final price.
TEST(OrdersTab, PayOpensThePaymentPageAndTheListStaysOnReturn) {
    OrdersFixture f;
    ASSERT_TRUE(f.openOrders());
    const int fetches = int(f.panel.requests(kOrders).size());
    f.tab->payButton(kWaitingOrder)->click();
    f.flush();
    auto *page = f.topOf<PaymentPage>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->args().tradeNo, kWaitingOrder);
    EXPECT_EQ(page->args().originalPrice, 19900);
    EXPECT_EQ(page->args().finalPrice, 19900);
    EXPECT_FALSE(page->args().couponCode.has_value());
    closeRoute(page);
    f.flush();
    // The same tab object must be on top again: the sheet stayed alive under the payment page and
    // was not built anew, so the fetch count has not moved either.
    EXPECT_EQ(f.topOf<OrdersTab>(), f.tab.data());
    EXPECT_EQ(int(f.panel.requests(kOrders).size()), fetches);
    EXPECT_EQ(f.tab->view()->state(), LoadStateView::State::content);
}

struct TrafficFixture : test::ShopFixture {
    // The push is started but not waited for; flush() lets the page appear, and the wait ends with
    // its first load.
    TrafficDetailPage *openTraffic() {
        page = new TrafficDetailPage(context);
        auto pushing = navigator->pushRoute(BaseNavigator::routeFor(navigator, page));
        Q_UNUSED(pushing);
        flush();
        EXPECT_TRUE(waitFor([this] { return !page->isLoading(); }));
        return page;
    }
    QPointer<TrafficDetailPage> page;
};

TEST(TrafficDetail, ShowsTheSevenSeededRecords) {
    TrafficFixture f;
    ASSERT_TRUE(f.openTraffic());
    EXPECT_EQ(f.page->view()->state(), LoadStateView::State::content);
    EXPECT_EQ(f.page->frame()->title(), QStringLiteral("Traffic detail"));
    ASSERT_EQ(f.page->model()->rowCount(), 7);
    const TrafficLog &first = f.page->model()->records()[0];
    const TrafficLogModel::Texts texts = TrafficLogModel::textsOf(first);
    EXPECT_EQ(texts.badge, QStringLiteral("Magnification: 1.00x"));
    // 51000000 up, 825000000 down.
    EXPECT_EQ(texts.upload, QStringLiteral("48.64 MB"));
    // The sizes are divided by 1024 twice and rounded to two places: 825000000 / 1048576 = 786.78,
    // and the total of 876000000 gives 835.42.
    EXPECT_EQ(texts.download, QStringLiteral("786.78 MB"));
    EXPECT_EQ(texts.total, QStringLiteral("835.42 MB"));
    EXPECT_EQ(texts.date.size(), 10);
    // A record with nothing filled in falls back to a rate of 1.0 and to time zero, the first day
    // of the Unix epoch. The badge then has one decimal where the seeded record has two, so the
    // rate is not padded to a fixed width.
    TrafficLog missing;
    EXPECT_EQ(TrafficLogModel::textsOf(missing).badge, QStringLiteral("Magnification: 1.0x"));
    EXPECT_EQ(TrafficLogModel::textsOf(missing).date, QStringLiteral("1970-01-01"));
}

TEST(TrafficDetail, ErrorsShowUnchangedAndF5FetchesEverywhere) {
    TrafficFixture f;
    // A 200 without data but with a message is an error too. Unlike the order history, this page
    // keeps the word "Exception" in its text.
    f.panel.scriptJson(kTraffic, 200, Json{{"message", "Exception: 无数据"}});
    ASSERT_TRUE(f.openTraffic());
    EXPECT_EQ(f.page->view()->state(), LoadStateView::State::error);
    EXPECT_TRUE(f.page->view()->errorText().contains(QStringLiteral("Exception: 无数据")))
        << f.page->view()->errorText().toStdString();
    f.panel.scriptJson(kTraffic, 200, Json{{"data", Json::array()}});
    QTest::keyClick(f.page, Qt::Key_F5);
    ASSERT_TRUE(f.waitFor([&] { return !f.page->isLoading(); }));
    EXPECT_EQ(f.page->view()->state(), LoadStateView::State::empty);
    EXPECT_EQ(f.page->view()->emptyText(), QStringLiteral("No traffic record"));
    // F5 has now been pressed on the error and on the empty state. No script is left for this
    // fetch, so the seven seeded records come back.
    QTest::keyClick(f.page, Qt::Key_F5);
    ASSERT_TRUE(f.waitFor([&] { return !f.page->isLoading(); }));
    EXPECT_EQ(f.page->model()->rowCount(), 7);
}

// The title-bar refresh of the orders and the traffic page is named for what
// it does and renamed on a language switch, in every language; every control
// a screen reader can act on there has a name.
TEST(OrdersTab, RefreshActionsAreNamedInEveryLanguage) {
    OrdersFixture orders;
    ASSERT_TRUE(orders.openOrders());
    // Both pages are alive at once, so one language event must rename the controls of both.
    TrafficFixture traffic;
    ASSERT_TRUE(traffic.openTraffic());
    // Finds the button by its icon, since its name is what is being tested, and searches the whole
    // window because the title bar lies outside the page.
    const auto refreshOf = [](QWidget *page) {
        for (IconButton *button : page->window()->findChildren<IconButton *>())
            if (button->iconName() == QStringLiteral("refresh") && button->isVisible())
                return button;
        // The cast gives both return statements the same type, which the lambda's deduced return
        // type requires.
        return static_cast<IconButton *>(nullptr);
    };
    for (const LocaleId &locale : supportedLocales()) {
        applyToolkitLocale(locale);
        // The event is posted, so Qt owns and deletes it, and nothing is renamed until the flush
        // below delivers it.
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
        orders.flush();
        for (QWidget *page :
             {static_cast<QWidget *>(orders.tab), static_cast<QWidget *>(traffic.page)}) {
            IconButton *refresh = refreshOf(page);
            ASSERT_TRUE(refresh) << locale.textForm().toStdString();
            EXPECT_EQ(refresh->accessibleName(), appLocalizations().refresh())
                << locale.textForm().toStdString();
            // Comparing with an empty list, not just its size, makes a failure print the controls
            // that lack a name.
            EXPECT_EQ(test::unnamedActionableControls(page->window()), QStringList())
                << locale.textForm().toStdString();
        }
        QPushButton *cancel = orders.tab->cancelButton(kWaitingOrder);
        ASSERT_TRUE(cancel);
        EXPECT_EQ(cancel->text(), appLocalizations().cancel());
        // The waiting order's buttons are in the tree, not only on the screen.
        EXPECT_TRUE(test::inAccessibleTree(orders.tab->window(), cancel));
        EXPECT_TRUE(
            test::inAccessibleTree(orders.tab->window(), orders.tab->payButton(kWaitingOrder)));
    }
    // The locale is shared by the whole process, and other tests compare English texts.
    applyToolkitLocale(LocaleId::fromString(QStringLiteral("en")));
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
    orders.flush();
}

// From an order made through the panel client (the plan page that makes it
// in the app is built apart) to the completed order in the history.
TEST(ShopEndToEnd, OrderPaidByQrCodeShowsCompleted) {
    // Each step works on what the one before left in the panel: cancel, create, choose the
    // channel, confirm the change of plan, scan, pay, confirm. The ASSERTs stop the test at the
    // first step that fails.
    OrdersFixture f;
    // The seeded waiting order would block a new one.
    ASSERT_TRUE(test::run(f.api.cancelOrder(kWaitingOrder)));
    const QString tradeNo =
        test::run(f.api.createOrder(2, QStringLiteral("month_price"), std::nullopt));
    ASSERT_FALSE(tradeNo.isEmpty());
    auto opening =
        PaymentPage::open(f.root, PaymentArgs{tradeNo, std::nullopt, 2990, 2990}, f.context);
    Q_UNUSED(opening);
    f.flush();
    QPointer<PaymentPage> page = f.topOf<PaymentPage>();
    ASSERT_TRUE(page);
    // The order must be there as well as the load finished, because its type is read below.
    ASSERT_TRUE(f.waitFor([&] { return !page->isLoading() && page->order(); }));
    // Method 3 is the channel that answers with a QR code.
    for (PaymentMethodCard *card : page->cards())
        if (card->method().id == 3)
            card->click();
    // Another plan than the account's: the change-of-plan question first.
    ASSERT_EQ(page->order()->type, 3);
    page->payButton()->click();
    ASSERT_TRUE(f.waitFor([&] { return f.topOf<BandDialogCard>() != nullptr; }));
    for (QPushButton *button : f.topOf<BandDialogCard>()->findChildren<QPushButton *>())
        if (button->text() == appLocalizations().confirmChangePlan())
            button->click();
    ASSERT_TRUE(f.waitFor([&] { return f.topOf<PaymentDialog>() != nullptr; }));
    PaymentDialog *dialog = f.topOf<PaymentDialog>();
    // Decodes the picture the widget really draws, so the test follows the address a phone would
    // read and not one taken from the code.
    const QString scanned = test::decodeQr(dialog->qrView()->grab().toImage());
    ASSERT_TRUE(scanned.startsWith(f.panel.base() + QStringLiteral("/pay/")))
        << scanned.toStdString();
    // The phone opens the address: the stand-in pays the order.
    ASSERT_EQ(f.panel.get(scanned.mid(f.panel.base().size())), 200);
    // The panel already counts the order as paid, so this press ends the payment and leads back to
    // the home page.
    dialog->paidButton()->click();
    ASSERT_TRUE(f.waitFor([&] { return f.homeShown(); }));
    EXPECT_EQ(f.paymentCounter(), 1);
    const OrderResponse history = test::run(f.api.fetchOrders());
    bool completed = false;
    // Number and status must match in the same record; another completed order in the history does
    // not count.
    for (const Order &order : history.data)
        completed = completed || (order.tradeNo == tradeNo && order.status == 3);
    EXPECT_TRUE(completed);
    // The history sheet shows it so.
    ASSERT_TRUE(f.openOrders());
    ASSERT_FALSE(f.tab->model()->records().isEmpty());
    // The order just made must come first in the list.
    EXPECT_EQ(f.tab->model()->records()[0].tradeNo, tradeNo);
    EXPECT_EQ(f.tab->model()
                  ->index(0)
                  .data(Qt::AccessibleTextRole)
                  .toString()
                  .contains(QStringLiteral("Completed")),
              true);
}

} // namespace
} // namespace tw
