// The payment page over the panel stand-in: its views, rows and texts, the
// checkout by the answer's kind, the change-of-plan question, failures, and
// a page closed while it waits. The seeded waiting order is the one paid.

#include "common/bidi_text.h"
#include "pages/shop/payment_dialogs.h"
#include "pages/shop/payment_method_card.h"
#include "pages/shop/payment_page.h"
#include "pages/shop/qr_code_view.h"

#include "accessible_walk.h"
#include "shop_fixture.h"

#include "l10n/app_localizations.h"
#include "l10n/locale_id.h"
#include "l10n/toolkit_locale.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/load_state_view.h"
#include "widgets/loading_page.h"

#include "event_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>

namespace tw {
namespace {

using test::kCancelRoute;
using test::kCheckoutRoute;
using test::kWaitingOrder;

const QString kMethods = QStringLiteral("/api/v1/user/order/getPaymentMethod");
const QString kDetail = QStringLiteral("/api/v1/user/order/detail");

// Used for one page at a time: the page, result and finished fields describe the latest call of
// open().
struct PaymentFixture : test::ShopFixture {
    // Opens the page for the waiting order and waits until it has loaded.
    PaymentPage *open(PaymentArgs args = {kWaitingOrder, std::nullopt, 19900, 19900},
                      bool waitLoaded = true) {
        // A test may open the page more than once; an old result must not pass for the new one's.
        result.reset();
        finished = false;
        // The task object may go at the end of this method: the coroutine lives on until the page
        // closes and then fills in the result.
        QCoro::Task<void> opening = openAndKeep(this, std::move(args));
        Q_UNUSED(opening);
        flush();
        page = topOf<PaymentPage>();
        // Tests that script a loading failure pass false, since the order would not arrive and
        // this wait would fail.
        if (page && waitLoaded) {
            EXPECT_TRUE(waitFor([this] { return !page->isLoading() && page->order(); }));
        }
        return page;
    }
    // The arguments are taken by value, so they live in the coroutine's own frame after the
    // caller's have gone.
    static QCoro::Task<void> openAndKeep(PaymentFixture *f, PaymentArgs args) {
        QCoro::Task<std::optional<bool>> opening =
            PaymentPage::open(f->root, std::move(args), f->context);
        const std::optional<bool> value = co_await opening;
        f->result = value;
        f->finished = true;
    }
    // Chooses a channel by its id, not its place in the list, and flushes so that the rows and the
    // Pay text are up to date on return.
    void pick(qint64 id) {
        for (PaymentMethodCard *card : page->cards())
            if (card->method().id == id)
                card->click();
        flush();
    }
    QString row(const char *key) const {
        QLabel *label = page->rowValue(QString::fromLatin1(key));
        return label ? label->text() : QStringLiteral("<none>");
    }
    int checkouts() { return int(panel.requests(kCheckoutRoute).size()); }

    // Weak, so a page that has closed reads as null.
    QPointer<PaymentPage> page;
    std::optional<bool> result;
    bool finished = false;
};

TEST(PaymentPage, ShowsTheOrderTheChannelsAndTheAmount) {
    PaymentFixture f;
    // The third value is the original price (24875, ¥248.75), the fourth the amount to pay (19900,
    // ¥199.00).
    ASSERT_TRUE(f.open({kWaitingOrder, QStringLiteral("WELCOME20"), 24875, 19900}));
    PaymentPage *page = f.page;
    EXPECT_EQ(page->view()->state(), LoadStateView::State::content);
    EXPECT_EQ(f.row("tradeNo"), kWaitingOrder);
    // Shown values may carry invisible direction marks; they are stripped so that the comparison
    // is on the visible characters.
    EXPECT_EQ(withoutDirectionMarks(f.row("couponCode")), QStringLiteral("WELCOME20"));
    EXPECT_EQ(withoutDirectionMarks(f.row("originalPrice")), QStringLiteral("¥248.75"));
    EXPECT_TRUE(page->rowValue(QStringLiteral("originalPrice"))->font().strikeOut());
    // The prices differ: the amount row shows, on the order's total.
    EXPECT_EQ(withoutDirectionMarks(f.row("amountToPay")), QStringLiteral("¥199.00"));
    EXPECT_EQ(f.row("status"), QStringLiteral("Waiting payment"));
    // A coupon code alone brings no deduction row; that row depends on the order's discount.
    EXPECT_EQ(f.row("couponDeduction"), QStringLiteral("<none>"));
    ASSERT_EQ(page->cards().size(), 3);
    // The three cards cover a channel without a fee, one with a percentage and a fixed part, and
    // one with a percentage only.
    EXPECT_EQ(withoutDirectionMarks(page->cards()[0]->feeText()), QString());
    EXPECT_EQ(withoutDirectionMarks(page->cards()[1]->feeText()),
              QStringLiteral("Handling amount: 2.5% + ¥1.00"));
    EXPECT_EQ(withoutDirectionMarks(page->cards()[2]->feeText()),
              QStringLiteral("Handling amount: 1.5%"));
    // No channel is chosen for the customer.
    EXPECT_FALSE(page->payButton()->isEnabled());
    // The button already names the order's total while it is still disabled.
    EXPECT_EQ(withoutDirectionMarks(page->payButton()->text()), QStringLiteral("Pay now ¥199.00"));
    f.pick(2);
    EXPECT_TRUE(page->cards()[1]->isSelected());
    EXPECT_TRUE(page->payButton()->isEnabled());
    // 19900 + 100 + 497.5 rounded away from zero.
    EXPECT_EQ(withoutDirectionMarks(page->payButton()->text()), QStringLiteral("Pay now ¥204.98"));
    // The row and the button have to show the same sum, fee included.
    EXPECT_EQ(withoutDirectionMarks(f.row("amountToPay")), QStringLiteral("¥204.98"));
    // Keyboard: Space picks a card.
    page->cards()[2]->setFocus();
    QTest::keyClick(page->cards()[2], Qt::Key_Space);
    f.flush();
    EXPECT_EQ(page->selectedId(), 3);
}

// A channel card shows the kit's focus ring, inside its border, when the
// keyboard brings the focus there, and nothing when a click does.
TEST(PaymentPage, AChannelCardShowsTheRingOnlyForTheKeyboard) {
    PaymentFixture f;
    ASSERT_TRUE(f.open());
    // Focus and Tab work only in the active window.
    QApplication::setActiveWindow(f.window.get());
    PaymentMethodCard *first = f.page->cards()[0];
    PaymentMethodCard *second = f.page->cards()[1];
    const QColor primary = colorScheme(second).primary;
    // The share of the ring's column, inside the border, drawn in primary.
    const auto ringShown = [&] {
        // Samples column 4, leaving out 14 px at the top and bottom to stay clear of the corners.
        // A pixel counts as primary when its three channel differences add up to less than 60: 20
        // + 20 + 19 does, 20 + 20 + 20 does not.
        const QImage image = second->grab().toImage();
        int hits = 0;
        int rows = 0;
        for (int y = 14; y < image.height() - 14; ++y, ++rows) {
            const QColor c = image.pixelColor(4, y);
            hits += std::abs(c.red() - primary.red()) + std::abs(c.green() - primary.green()) +
                        std::abs(c.blue() - primary.blue()) <
                    60;
        }
        // Nine tenths of the sampled rows must match: 45 of 50. The test for rows keeps an image
        // too low to sample from passing as 0 >= 0.
        return rows > 0 && hits * 10 >= rows * 9;
    };
    // Stricter than "not shown": a single pixel near the primary colour fails it, so a partly
    // drawn ring satisfies neither check.
    const auto ringAbsent = [&] {
        const QImage image = second->grab().toImage();
        for (int y = 14; y < image.height() - 14; ++y) {
            const QColor c = image.pixelColor(4, y);
            if (std::abs(c.red() - primary.red()) + std::abs(c.green() - primary.green()) +
                    std::abs(c.blue() - primary.blue()) <
                60)
                return false;
        }
        return true;
    };
    // The mouse case: the card takes the focus, but without the ring.
    QTest::mouseClick(second, Qt::LeftButton);
    f.flush();
    ASSERT_TRUE(second->hasFocus());
    EXPECT_TRUE(ringAbsent());
    // Puts the focus on the card before with a mouse reason, so that the Tab is the one thing that
    // brings it to the second card by keyboard.
    first->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    f.flush();
    // The focus is confirmed in both halves, so the ring is the only difference between them.
    ASSERT_TRUE(second->hasFocus());
    EXPECT_TRUE(ringShown());
}

TEST(PaymentPage, RowsFollowTheOrdersAmounts) {
    PaymentFixture f;
    // Equal prices and no optional amount: no amount row, bold original price.
    ASSERT_TRUE(f.open());
    // Both prices are 19900 and no channel is chosen, so the amount row would only repeat the
    // original price.
    EXPECT_EQ(f.row("amountToPay"), QStringLiteral("<none>"));
    EXPECT_FALSE(f.page->rowValue(QStringLiteral("originalPrice"))->font().strikeOut());
    EXPECT_TRUE(f.page->rowValue(QStringLiteral("originalPrice"))->font().bold());
    // A discount of 0 shows no coupon row but brings the amount row.
    ASSERT_EQ(f.panel.setOrder({{"trade_no", toStd(kWaitingOrder)},
                                {"discount_amount", 0},
                                {"surplus_amount", 1200},
                                {"balance_amount", 300},
                                {"handling_amount", 150}}),
              200);
    // The order is read when a page opens, so the new amounts need a new page.
    ASSERT_TRUE(f.open());
    EXPECT_EQ(withoutDirectionMarks(f.row("couponDeduction")), QStringLiteral("<none>"));
    // The total stays at 19900: the deductions below are listed beside it and not subtracted
    // again.
    EXPECT_EQ(withoutDirectionMarks(f.row("amountToPay")), QStringLiteral("¥199.00"));
    // Deductions carry a minus and the fee a plus, though the panel sends them all as positive
    // hundredths: 1200 becomes -¥12.00, 150 becomes +¥1.50.
    EXPECT_EQ(withoutDirectionMarks(f.row("oldPlanDeduction")), QStringLiteral("-¥12.00"));
    EXPECT_EQ(withoutDirectionMarks(f.row("balanceDeduction")), QStringLiteral("-¥3.00"));
    EXPECT_EQ(withoutDirectionMarks(f.row("handlingAmount")), QStringLiteral("+¥1.50"));
}

// No channels is a valid answer, not a loading failure: the page shows its content with a notice,
// and Pay says why it is off.
TEST(PaymentPage, EmptyChannelListDisablesPay) {
    PaymentFixture f;
    f.panel.scriptJson(kMethods, 200, Json{{"data", Json::array()}});
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.page->view()->state(), LoadStateView::State::content);
    // Asks whether the notice would show within the page, whatever the state of the windows above
    // it.
    EXPECT_TRUE(f.page->noMethodNotice()->isVisibleTo(f.page));
    EXPECT_FALSE(f.page->payButton()->isEnabled());
    EXPECT_EQ(f.page->payButton()->text(), QStringLiteral("No payment method"));
    // The text stands on the button as well, but the message may come only once.
    ASSERT_EQ(f.messages.texts().count(QStringLiteral("No payment method")), 1);
    EXPECT_EQ(f.messages.shown.front().duration, std::chrono::milliseconds(2000));
}

// Each row lets one of the two requests fail while the other succeeds, so the error must come from
// either alone.
TEST(PaymentPage, LoadFailuresJoinTheirTextsAndRetryLoadsBoth) {
    const struct {
        QString path;
        QString text;
    } cases[] = {
        {kMethods, QStringLiteral("Failed to get payment method: : 获取支付方式失败: 通道维护中")},
        {kDetail, QStringLiteral("Failed to get order info: : 获取订单详情失败: 通道维护中")},
    };
    for (const auto &c : cases) {
        PaymentFixture f;
        // The scripted answer serves one request; the retry below gets the panel's normal one.
        f.panel.scriptJson(c.path, 400, Json{{"message", "通道维护中"}});
        f.open({kWaitingOrder, std::nullopt, 19900, 19900}, false);
        // Retry once both requests have ended (one load at a time).
        ASSERT_TRUE(f.waitFor([&] {
            return f.page->view()->state() == LoadStateView::State::error &&
                   !f.page->loadingPage()->isLoading();
        }));
        EXPECT_EQ(withoutDirectionMarks(f.page->view()->errorText()), c.text);
        f.page->view()->retryButton()->click();
        // The order has to be there after the retry even when only the channel list had failed,
        // because content needs both.
        ASSERT_TRUE(f.waitFor([&] { return !f.page->isLoading() && f.page->order(); }));
        EXPECT_EQ(f.page->view()->state(), LoadStateView::State::content);
    }
}

// Follows the whole timetable of a payment settled by the checkout itself: message and count at
// once, home after 1000 ms, and a second message 500 ms after that.
TEST(PaymentPage, SettledAtOnceGoesHomeAndCountsOnce) {
    PaymentFixture f;
    ASSERT_TRUE(f.open());
    f.pick(1);
    // This answer leads to neither a QR code nor the browser; the order counts as paid
    // immediately.
    f.panel.scriptJson(kCheckoutRoute, 200, Json{{"type", -1}, {"data", true}});
    f.page->payButton()->click();
    f.page->payButton()->click(); // a second press while it runs does nothing
    ASSERT_TRUE(f.waitFor([&] {
        return f.messages.texts().contains(QStringLiteral("Payment successful, please wait for the "
                                                          "subscription to be updated"));
    }));
    EXPECT_EQ(f.checkouts(), 1);
    // Counted when the payment succeeds and not on arrival at home, which is still to come.
    EXPECT_EQ(f.paymentCounter(), 1);
    EXPECT_FALSE(f.homeShown());
    // Pay stays held for the second before the page goes home.
    EXPECT_TRUE(ButtonBusy::refusesPresses(f.page->payButton()));
    f.page->payButton()->click();
    f.flush();
    EXPECT_EQ(f.checkouts(), 1);
    // At 999 ms the page must still be up; the next millisecond completes the second.
    f.advance(999);
    EXPECT_FALSE(f.homeShown());
    f.advance(1);
    EXPECT_TRUE(f.homeShown());
    EXPECT_TRUE(f.finished);
    // Going home closes the page without a value, unlike a cancelled order, which returns false.
    EXPECT_FALSE(f.result.has_value());
    const QString bought =
        QStringLiteral("Buy successful, please wait for the subscription to be updated");
    f.advance(499);
    EXPECT_FALSE(f.messages.texts().contains(bought));
    f.advance(1);
    ASSERT_TRUE(f.messages.texts().contains(bought));
    // The message shown at home is the latest one; its colour and its four seconds are part of
    // what is checked.
    const TransientMessage &last = f.messages.shown.back();
    EXPECT_EQ(last.colour, QColor(0x4C, 0xAF, 0x50));
    EXPECT_EQ(last.duration, std::chrono::milliseconds(4000));
    // Counted again at the end, so that neither going home nor the second message adds another
    // payment.
    EXPECT_EQ(f.paymentCounter(), 1);
}

// The payment page names every control a screen reader can act on (the
// channels, Pay, the title bar), in every language.
TEST(PaymentPage, EveryActionableControlIsNamedInEveryLanguage) {
    PaymentFixture f;
    ASSERT_TRUE(f.open());
    // With a channel chosen Pay is enabled, so the walk meets it as a control that can be pressed.
    f.pick(1);
    for (const LocaleId &locale : supportedLocales()) {
        applyToolkitLocale(locale);
        // The queue takes ownership of a posted event, so it has to come from new; the flush then
        // delivers it and the texts are renewed before the walk.
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
        f.flush();
        // Walks the whole window and not just the page, which brings in the title bar. The answer
        // lists the unnamed controls, so a failure says which they are.
        EXPECT_EQ(test::unnamedActionableControls(f.page->window()), QStringList())
            << locale.textForm().toStdString();
    }
    // The locale belongs to the whole process, and other tests compare English texts.
    applyToolkitLocale(LocaleId::fromString(QStringLiteral("en")));
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
    f.flush();
}

// The order's values share the end edge in either direction, figures and
// words alike (the status is words, the amounts figures).
TEST(PaymentPage, TheOrdersValuesShareTheEndEdge) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // Set before the fixture exists, so that its widgets are laid out in this direction from
        // the start.
        QApplication::setLayoutDirection(direction);
        PaymentFixture f;
        ASSERT_TRUE(f.open());
        f.pick(1); // renders the rows again
        f.flush();
        QList<int> edges;
        for (const char *key : {"tradeNo", "originalPrice", "status"}) {
            QLabel *value = f.page->rowValue(QString::fromLatin1(key));
            ASSERT_TRUE(value) << key;
            const QImage image = value->grab().toImage();
            // The background is read from the bottom corner at the start side, away from the end
            // edge that the text is drawn against.
            const QRgb fill = image.pixel(direction == Qt::RightToLeft ? image.width() - 1 : 0,
                                          image.height() - 1);
            // Distance in pixels from the end edge to the first column with any ink.
            int edge = -1;
            for (int x = 0; x < image.width() && edge < 0; ++x) {
                // Walks inward from the end edge: from the left in right-to-left, otherwise from
                // the right. In an image 120 px wide whose last inked column is 117, the walk
                // stops at x = 2.
                const int column = direction == Qt::RightToLeft ? x : image.width() - 1 - x;
                for (int y = 0; y < image.height(); ++y)
                    if (image.pixel(column, y) != fill) {
                        edge = x;
                        break;
                    }
            }
            edges << edge;
        }
        // The direction is global to the application, so it is put back before the next round and
        // the other tests.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        // A few pixels of play, because glyphs have side bearings of different width; a value
        // aligned to the wrong side would be much further off.
        for (const int edge : edges)
            EXPECT_LE(edge, 4) << (direction == Qt::RightToLeft ? "rtl" : "ltr");
    }
}

TEST(PaymentPage, EnterTwiceOnPayChecksOutOnce) {
    PaymentFixture f;
    ASSERT_TRUE(f.open());
    f.pick(1);
    f.panel.scriptJson(kCheckoutRoute, 200, Json{{"type", -1}, {"data", true}});
    f.page->payButton()->setFocus();
    QTest::keyClick(f.page->payButton(), Qt::Key_Return);
    // True as soon as the key has been handled, before any answer, so the next Enter surely falls
    // into the running checkout.
    EXPECT_TRUE(f.page->isProcessing());
    // Busy with its ring, still enabled: the focus stays on Pay.
    EXPECT_TRUE(ButtonBusy::isBusy(f.page->payButton()));
    // A disabled button would lose the focus, and the second Enter would go to another control.
    EXPECT_TRUE(f.page->payButton()->isEnabled());
    QTest::keyClick(f.page->payButton(), Qt::Key_Return);
    // Past the disabled button, the guard in code.
    f.page->submitPayment();
    ASSERT_TRUE(f.waitFor([&] { return f.paymentCounter() == 1; }));
    // Gives a wrongly queued second checkout the chance to go out before the counting.
    f.flush();
    EXPECT_EQ(f.checkouts(), 1);
    EXPECT_EQ(f.paymentCounter(), 1);
}

TEST(PaymentPage, CheckoutAnswerKindsLeadToTheirSteps) {
    enum class Next { home, browser, qr };
    // The type decides between QR code and browser, and its form counts: the text "0" means a QR
    // code, while a real 0.0 or no type at all means the browser. The data "success" settles the
    // order, but only in exactly this spelling; in capitals it is ordinary data for a QR code.
    const struct {
        const char *name;
        Json answer;
        Next next;
    } cases[] = {
        {"text 0", Json{{"type", "0"}, {"data", "weixin://pay/1"}}, Next::qr},
        {"real 0.0", Json{{"type", 0.0}, {"data", "https://pay.example/1"}}, Next::browser},
        {"no type", Json{{"data", "https://pay.example/2"}}, Next::browser},
        {"success", Json{{"type", 0}, {"data", "success"}}, Next::home},
        {"SUCCESS", Json{{"type", 0}, {"data", "SUCCESS"}}, Next::qr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PaymentFixture f;
        ASSERT_TRUE(f.open());
        f.pick(3);
        f.panel.scriptJson(kCheckoutRoute, 200, c.answer);
        f.page->payButton()->click();
        ASSERT_TRUE(f.waitFor([&] { return !f.page->isLoading(); }));
        // Lets the dialog that follows the answer come to the top before it is looked up.
        f.flush();
        auto *dialog = f.topOf<PaymentDialog>();
        switch (c.next) {
        // Counted at once, while the page goes home only after its second has passed.
        case Next::home:
            EXPECT_EQ(f.paymentCounter(), 1);
            f.advance(1000);
            EXPECT_TRUE(f.homeShown());
            break;
        // The dialog comes up here too, to ask about the payment, but without a code to scan.
        case Next::browser:
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->qrView(), nullptr);
            ASSERT_EQ(f.browser.opened.size(), 1);
            EXPECT_EQ(f.browser.opened[0].toString(), QString::fromStdString(c.answer["data"]));
            EXPECT_TRUE(f.messages.texts().contains(appLocalizations().redirectingToPayment()));
            break;
        // The data goes into the code unchanged, and the browser is left alone.
        case Next::qr:
            ASSERT_TRUE(dialog);
            ASSERT_TRUE(dialog->qrView());
            EXPECT_EQ(dialog->qrView()->data(), QString::fromStdString(c.answer["data"]));
            EXPECT_TRUE(f.browser.opened.isEmpty());
            EXPECT_TRUE(f.messages.texts().contains(QStringLiteral("Loading...")));
            break;
        }
        EXPECT_EQ(f.checkouts(), 1);
    }
}

TEST(PaymentPage, AddressesOtherThanWebAreNotOpened) {
    PaymentFixture f;
    ASSERT_TRUE(f.open());
    f.pick(2);
    // A type that leads to the browser, with an address that is not a web one.
    f.panel.scriptJson(kCheckoutRoute, 200, Json{{"type", 1}, {"data", "file:///etc/passwd"}});
    f.page->payButton()->click();
    ASSERT_TRUE(f.waitFor([&] { return !f.page->isLoading(); }));
    EXPECT_TRUE(f.browser.opened.isEmpty());
    // Since nothing was opened, there is no payment to ask about.
    EXPECT_EQ(f.topOf<PaymentDialog>(), nullptr);
    // The address stays one left-to-right run in any sentence.
    EXPECT_TRUE(f.messages.texts().contains(QStringLiteral("Failed to open payment page: ") +
                                            isolatedLeftToRight("file:///etc/passwd")));
}

// A machine without a browser: the system takes no address, so nothing asks
// whether the order was paid in it.
TEST(PaymentPage, AnAddressNoBrowserTakesShowsTheFailureAndNoQuestion) {
    PaymentFixture f;
    ASSERT_TRUE(f.open());
    f.pick(2);
    const QString address = QStringLiteral("https://pay.example/3");
    f.panel.scriptJson(kCheckoutRoute, 200, Json{{"type", 1}, {"data", toStd(address)}});
    // A handler Qt cannot call makes QDesktopServices::openUrl answer false,
    // as it does when no browser is found.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &f.browser, "noBrowserHere");
    f.page->payButton()->click();
    ASSERT_TRUE(f.waitFor([&] { return !f.page->isLoading(); }));
    f.flush();
    EXPECT_EQ(f.topOf<PaymentDialog>(), nullptr);
    EXPECT_TRUE(f.messages.texts().contains(QStringLiteral("Failed to open payment page: ") +
                                            isolatedLeftToRight(address)));
    // The redirect message depends on the address having really been taken, so it must not appear
    // beside the failure.
    EXPECT_FALSE(f.messages.texts().contains(appLocalizations().redirectingToPayment()));
    EXPECT_EQ(f.checkouts(), 1);
}

TEST(PaymentPage, FailedCheckoutShowsWhyAndReloadsTheOrder) {
    PaymentFixture f;
    ASSERT_TRUE(f.open());
    f.pick(2);
    // Opening the page has already asked for the order, so the reload shows only as a rise above
    // this count.
    const int detailsBefore = int(f.panel.requests(kDetail).size());
    f.panel.scriptJson(kCheckoutRoute, 400, Json{{"message", "Exception: 订单不存在或已支付"}});
    f.page->payButton()->click();
    ASSERT_TRUE(f.waitFor([&] {
        // Waiting for the request alone would be too early: the page must also have finished
        // loading the reloaded order.
        return f.panel.requests(kDetail).size() > size_t(detailsBefore) && !f.page->isLoading();
    }));
    EXPECT_TRUE(f.messages.texts().contains(
        QStringLiteral("Payment failed: 提交支付失败: 订单不存在或已支付")));
    EXPECT_EQ(f.page->view()->state(), LoadStateView::State::content);
    // The reload keeps the customer's channel, so paying again needs no new choice.
    EXPECT_EQ(f.page->selectedId(), 2);
}

TEST(PaymentPage, PayStaysOffForAnOrderThePanelNoLongerWaitsFor) {
    PaymentFixture f;
    // Set before opening, so the page loads the order in this status.
    ASSERT_EQ(f.panel.setOrder({{"trade_no", toStd(kWaitingOrder)}, {"status", 3}}), 200);
    ASSERT_TRUE(f.open());
    // With a channel chosen, the status is the one reason left for Pay to stay off.
    f.pick(2);
    EXPECT_FALSE(f.page->payButton()->isEnabled());
    // Called directly, past the disabled button: the method has to refuse as well.
    f.page->submitPayment();
    f.flush();
    EXPECT_EQ(f.checkouts(), 0);
}

TEST(PaymentPage, ChangeOfPlanAsksFirst) {
    // The surplus decides the wording of the question: 0 gives one text, and the smallest amount
    // above it, 1, already gives the other.
    const struct {
        qint64 surplus;
        QString message;
    } cases[] = {{0, appLocalizations().changePlanConfirmDesc()},
                 {1, appLocalizations().changePlanConfirm()}};
    for (const auto &c : cases) {
        PaymentFixture f;
        // Type 3 is what makes Pay ask first; the other tests check out without this question.
        ASSERT_EQ(
            f.panel.setOrder(
                {{"trade_no", toStd(kWaitingOrder)}, {"type", 3}, {"surplus_amount", c.surplus}}),
            200);
        ASSERT_TRUE(f.open());
        f.pick(2);
        f.page->payButton()->click();
        f.flush();
        auto *question = f.topOf<BandDialogCard>();
        ASSERT_TRUE(question);
        EXPECT_EQ(question->titleLabel()->text(), appLocalizations().changePlanConfirmTitle());
        // The body text is found by going through the labels inside the card.
        bool found = false;
        for (QLabel *label : question->findChildren<QLabel *>())
            found = found || label->text() == c.message;
        EXPECT_TRUE(found);
        // A tap outside answers nothing: nothing reaches the panel.
        f.navigator->handleBackRequest();
        f.flush();
        EXPECT_EQ(f.checkouts(), 0);
        // Declining must release Pay again, or the customer could not try a second time.
        EXPECT_TRUE(f.page->payButton()->isEnabled());
        // Confirmed, the checkout goes out once.
        f.page->payButton()->click();
        f.flush();
        // The first question is closed, so the second press brings up a new card.
        auto *again = f.topOf<BandDialogCard>();
        ASSERT_TRUE(again);
        for (QPushButton *button : again->findChildren<QPushButton *>())
            if (button->text() == appLocalizations().confirmChangePlan())
                button->click();
        ASSERT_TRUE(f.waitFor([&] { return f.checkouts() == 1 && !f.page->isLoading(); }));
    }
}

// The payment goes through at the panel, but the page that would report it is gone, so there is no
// message, no count and no way home.
TEST(PaymentPage, LeavingWhileTheCheckoutRunsDropsItsAnswer) {
    PaymentFixture f;
    ASSERT_TRUE(f.open());
    f.pick(1);
    f.panel.scriptJson(kCheckoutRoute, 200, Json{{"type", -1}, {"data", true}});
    f.page->payButton()->click();
    // Closed before the request has even left.
    ASSERT_TRUE(f.page->isLoading());
    closeRoute(f.page);
    ASSERT_TRUE(f.waitFor([&] { return f.finished; }));
    // The panel settled it, and its answer came back to nobody.
    ASSERT_TRUE(f.waitFor(
        [&] { return f.checkouts() == 1 && f.api.findChildren<QNetworkReply *>().isEmpty(); }));
    // Longer than the 1000 ms and 500 ms steps of a settled payment together, so a surviving timer
    // would have fired.
    f.advance(2000);
    EXPECT_EQ(f.paymentCounter(), 0);
    EXPECT_FALSE(f.homeShown());
    EXPECT_FALSE(f.messages.texts().contains(appLocalizations().paymentSuccess()));
}

TEST(PaymentPage, AChannelIconIsFetchedOnceAndShownOnEveryPage) {
    PaymentFixture f;
    ASSERT_TRUE(f.open());
    ASSERT_EQ(f.page->cards().size(), 3);
    // Channel 2 names the stand-in's icon; the others none.
    ASSERT_TRUE(f.waitFor([&] { return f.page->cards()[1]->showsOwnIcon(); }));
    EXPECT_FALSE(f.page->cards()[0]->showsOwnIcon());
    closeRoute(f.page);
    f.flush();
    ASSERT_TRUE(f.open());
    // Checked without waiting: the icon must be there as soon as the second page is up, with no
    // new fetch.
    EXPECT_TRUE(f.page->cards()[1]->showsOwnIcon()) << "kept from the first page";
    // One request over two pages.
    EXPECT_EQ(f.panel.requests(QStringLiteral("/static/pay.png")).size(), 1u);
}

// The cache answers in three ways: no value while a fetch is running, a null image when there is
// no usable icon, and the picture itself. A failure is kept like a picture, so it is not asked for
// again.
TEST(ChannelIconCache, KeepsAFailureAsNoIconAndFetchesOnlyWebAddresses) {
    test::ShopFixture f;
    const QString base = f.panel.base();
    const struct {
        const char *what;
        QString address;
        int status; // 0: nothing scripted, nothing fetched
        QByteArray body;
    } cases[] = {
        {"a file address", QStringLiteral("file:///etc/passwd"), 0, {}},
        {"not an address", QStringLiteral("::"), 0, {}},
        {"not found", base + QStringLiteral("/static/gone.png"), 404, "no"},
        {"over 256 KiB", base + QStringLiteral("/static/big.png"), 200,
         QByteArray(ChannelIconCache::kMaxIconBytes + 1, 'x')},
        {"not a picture", base + QStringLiteral("/static/text.png"), 200, "hello"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Rows with status 0 have nothing to script, since their addresses must not lead to a
        // request.
        if (c.status)
            f.panel.script(QUrl(c.address).path(), c.status, c.body);
        // The first question starts the fetch; the answer is not there yet for a web address.
        std::optional<QImage> icon = f.icons.icon(c.address);
        if (c.status) {
            EXPECT_FALSE(icon.has_value()) << "fetching";
            ASSERT_TRUE(f.waitFor([&] { return f.icons.icon(c.address).has_value(); }));
            icon = f.icons.icon(c.address);
            // The wait above may have asked many times over, yet the failing address was fetched
            // once.
            EXPECT_EQ(f.panel.requests(QUrl(c.address).path()).size(), 1u);
        }
        // For the addresses that are not fetched, the null image has to come from the very first
        // call.
        ASSERT_TRUE(icon.has_value());
        EXPECT_TRUE(icon->isNull());
    }
    const QString good = base + QStringLiteral("/static/pay.png");
    // A good picture from the same cache, after all the failures, shows that they do not stand in
    // its way.
    ASSERT_TRUE(f.waitFor([&] { return f.icons.icon(good).has_value(); }));
    EXPECT_FALSE(f.icons.icon(good)->isNull());
    // The longer side is what is limited, so the picture fits the kept size whatever its shape.
    EXPECT_LE(std::max(f.icons.icon(good)->width(), f.icons.icon(good)->height()),
              ChannelIconCache::kKeptSide);
}

} // namespace
} // namespace tw
