// The payment dialogs over the panel stand-in: the status table of "I have
// paid", one check per double press, Enter twice on "I have paid" (the focus
// stays and no cancel question follows), "Think again" with its second
// question, the cancellation's three outcomes, and the QR code read back by
// a decoder.

#include "pages/shop/payment_dialogs.h"
#include "pages/shop/payment_method_card.h"
#include "pages/shop/payment_page.h"
#include "pages/shop/qr_code_view.h"

#include "shop_fixture.h"

#include "l10n/app_localizations.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/load_state_view.h"
#include "widgets/transient_message.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace tw {
namespace {

using test::kCancelRoute;
using test::kCheckoutRoute;
using test::kWaitingOrder;

// Drives the payment dialogs end to end. The fixture opens the waiting order's page, picks a
// channel, presses Pay and hands back the dialog that the checkout brings up. A test then sets the
// order's status or scripts an answer at the panel, presses a button, and reads the messages, the
// top route, the request counts and the payment counter. The status is changed after the dialog is
// up, because the page has to load the order as still payable first. The page's own result comes
// back through a coroutine into two fields. The last two tests build the QR view directly and need
// no panel.
const QString kCheck = QStringLiteral("/api/v1/user/order/check");

// Holds the page and the dialog weakly, since many tests go on after one of them has closed; a
// null pointer here means closed, not an error.
struct DialogFixture : test::ShopFixture {
    // The waiting order's page with the QR (channel 3) or browser (2) dialog up.
    PaymentDialog *openDialog(qint64 channel = 3) {
        // The coroutine runs at once up to its first wait and goes on after this local task object
        // is gone; it ends when the page closes.
        auto opening = openAndKeep(this);
        Q_UNUSED(opening);
        flush();
        page = topOf<PaymentPage>();
        // Pay can only work once the order has arrived, so both the end of loading and the order
        // itself are awaited.
        if (!page || !waitFor([this] { return !page->isLoading() && page->order(); }))
            return nullptr;
        // An id that no card carries leaves nothing chosen; the wait for the dialog below then
        // fails and the caller gets null.
        for (PaymentMethodCard *card : page->cards())
            if (card->method().id == channel)
                card->click();
        page->payButton()->click();
        // The dialog appears only after the panel has answered the checkout, so the press alone is
        // not enough.
        if (!waitFor([this] { return topOf<PaymentDialog>() != nullptr; }))
            return nullptr;
        dialog = topOf<PaymentDialog>();
        return dialog;
    }
    // Writes through the plain pointer after the wait, so the fixture must still be alive when the
    // page closes.
    static QCoro::Task<void> openAndKeep(DialogFixture *f) {
        // Amounts are in hundredths: 19900 is ¥199.00. The original price and the amount to pay
        // are equal here.
        auto opening = PaymentPage::open(
            f->root, PaymentArgs{kWaitingOrder, std::nullopt, 19900, 19900}, f->context);
        f->result = co_await opening;
        // An empty result is also a valid answer of the page, so this flag is what tells "closed"
        // from "still open".
        f->finished = true;
    }
    void setStatus(qint64 status) {
        EXPECT_EQ(panel.setOrder({{"trade_no", toStd(kWaitingOrder)}, {"status", status}}), 200);
    }
    // Matches the whole visible text, so callers pass the localized string for the current
    // language; null when no button has it.
    QPushButton *button(QWidget *in, const QString &text) {
        for (QPushButton *b : in->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // Counts what reached the panel, not presses, which is how a swallowed second press is proved.
    int checks() { return int(panel.requests(kCheck).size()); }
    int cancels() { return int(panel.requests(kCancelRoute).size()); }

    QPointer<PaymentPage> page;
    QPointer<PaymentDialog> dialog;
    std::optional<bool> result;
    bool finished = false;
};

// Statuses 0, 4 and 9 leave the dialog open with a message, 2 closes only the dialog, and 1 and 3
// go home silently and count one payment. Status 9 stands for a value with no text of its own and
// gets the general one.
TEST(PaymentDialogs, IHavePaidActsOnTheStatus) {
    const struct {
        qint64 status;
        const char *message; // nullptr: none
        bool dialogStays;
        bool home;
    } cases[] = {
        {0, "Order to be paid", true, false},
        {4, "Order deduction", true, false},
        {9, "Order status updated", true, false},
        {2, "Order canceled", false, false},
        {1, nullptr, false, true},
        {3, nullptr, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        // A new fixture for each row, so the messages and the payment counter start afresh.
        DialogFixture f;
        ASSERT_TRUE(f.openDialog());
        f.setStatus(c.status);
        // Opening the dialog may itself show messages; only those added after this point belong to
        // the check.
        const int before = int(f.messages.shown.size());
        f.dialog->paidButton()->click();
        // Read straight after the press, before the event loop can deliver the answer: one button
        // shows the ring, the other refuses presses.
        EXPECT_TRUE(f.dialog->isChecking());
        EXPECT_TRUE(ButtonBusy::isBusy(f.dialog->paidButton()));
        EXPECT_TRUE(ButtonBusy::refusesPresses(f.dialog->thinkAgainButton()));
        // The statuses that close the dialog may delete it while waiting, so the null test has to
        // come before the call.
        ASSERT_TRUE(f.waitFor([&] { return !f.dialog || !f.dialog->isChecking(); }));
        f.flush();
        const QStringList after = f.messages.texts().mid(before);
        if (c.message) {
            // The whole list is compared, so a second message beside the expected one fails as
            // well.
            EXPECT_EQ(after, QStringList{QString::fromLatin1(c.message)});
        } else {
            EXPECT_TRUE(after.isEmpty()) << after.join(QStringLiteral(" | ")).toStdString();
        }
        EXPECT_EQ(f.topOf<PaymentDialog>() != nullptr, c.dialogStays);
        EXPECT_EQ(f.homeShown(), c.home);
        EXPECT_EQ(f.paymentCounter(), c.home ? 1 : 0);
        if (!c.dialogStays && !c.home) {
            EXPECT_TRUE(f.topOf<PaymentPage>());
        } // cancelled: the page stays
    }
}

// The click starts the check and the direct call tries to start another, which tests the guard in
// checkPaid itself and not just the button's refusal.
TEST(PaymentDialogs, ADoublePressChecksOnceAndAFailedCheckSaysWhyOnly) {
    DialogFixture f;
    ASSERT_TRUE(f.openDialog(2));
    // The expected text below shows what becomes of this: the word "Exception" is dropped, while
    // its colon stays behind the prefix.
    f.panel.scriptJson(kCheck, 400, Json{{"message", "Exception: 查询失败"}});
    f.dialog->paidButton()->click();
    f.dialog->checkPaid();
    ASSERT_TRUE(f.waitFor([&] { return !f.dialog->isChecking(); }));
    EXPECT_EQ(f.checks(), 1);
    EXPECT_TRUE(
        f.messages.texts().contains(QStringLiteral("Failed to check order status: : 查询失败")));
    // A failed check reports only its reason, not the general status text too.
    EXPECT_FALSE(f.messages.texts().contains(QStringLiteral("Order status updated")));
    EXPECT_TRUE(f.topOf<PaymentDialog>());
    EXPECT_TRUE(f.dialog->paidButton()->isEnabled());
    // Neither a tap outside nor Esc closes it.
    f.navigator->handleBackRequest();
    f.flush();
    EXPECT_TRUE(f.topOf<PaymentDialog>());
}

// Enter on "I have paid" keeps the focus there while the check runs (a
// disabled button would hand it to "Think again"): the second Enter does
// nothing, and the next one after the answer checks again instead of asking
// to cancel the order.
TEST(PaymentDialogs, EnterTwiceOnIHavePaidChecksOnceAndNeverAsksToCancel) {
    DialogFixture f;
    ASSERT_TRUE(f.openDialog());
    // Qt reports a focus widget only for the active window; without this the focus checks below
    // would find none.
    QApplication::setActiveWindow(f.window.get());
    QPushButton *paid = f.dialog->paidButton();
    paid->setFocus();
    f.flush();
    ASSERT_EQ(QApplication::focusWidget(), paid);
    // Looks the focus up again at each press, as a real keyboard would. Had the focus moved to
    // "Think again", the next Enter would press that button and bring the question.
    const auto enter = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
    enter();
    EXPECT_TRUE(f.dialog->isChecking());
    EXPECT_TRUE(ButtonBusy::isBusy(paid));
    EXPECT_EQ(QApplication::focusWidget(), paid);
    enter();
    // The second Enter came while the first check was running, so one request is all that may have
    // gone out.
    ASSERT_TRUE(f.waitFor([&] { return !f.dialog->isChecking(); }));
    EXPECT_EQ(f.checks(), 1);
    EXPECT_EQ(QApplication::focusWidget(), paid);
    enter();
    ASSERT_TRUE(f.waitFor([&] { return f.checks() == 2 && !f.dialog->isChecking(); }));
    EXPECT_EQ(f.topOf<PaymentDialog>(), f.dialog.data()) << "no cancel question";
    // The order is still unpaid, so each of the two completed checks shows this text once.
    EXPECT_EQ(f.messages.texts().count(QStringLiteral("Order to be paid")), 2);
    EXPECT_EQ(f.cancels(), 0);
    EXPECT_EQ(int(f.panel.requests(kCheckoutRoute).size()), 1);
}

// "Think again" looks at the order's status before it asks anything. With the order already paid,
// the visit ends at home, is counted as a payment, and sends no cancellation.
TEST(PaymentDialogs, ThinkAgainOnAPaidOrderGoesHomeWithoutAsking) {
    DialogFixture f;
    ASSERT_TRUE(f.openDialog());
    f.setStatus(1);
    f.dialog->thinkAgainButton()->click();
    ASSERT_TRUE(f.waitFor([&] { return f.homeShown(); }));
    EXPECT_EQ(f.paymentCounter(), 1);
    EXPECT_EQ(f.cancels(), 0);
}

TEST(PaymentDialogs, ThinkAgainCancelsOnlyWhenConfirmed) {
    DialogFixture f;
    ASSERT_TRUE(f.openDialog());
    // Already cancelled elsewhere: the question still comes.
    f.dialog->thinkAgainButton()->click();
    // The payment dialog is itself a BandDialogCard, so the question is recognised by being a
    // different card on top.
    ASSERT_TRUE(f.waitFor([&] { return f.topOf<BandDialogCard>() != f.dialog.data(); }));
    auto *question = f.topOf<BandDialogCard>();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->titleLabel()->text(), appLocalizations().cancelOrderConfirm());
    // "Return" and a tap outside leave the dialog open and idle.
    f.button(question, appLocalizations().confirmReturn())->click();
    f.flush();
    EXPECT_EQ(f.topOf<PaymentDialog>(), f.dialog.data());
    f.dialog->thinkAgainButton()->click();
    ASSERT_TRUE(f.waitFor([&] { return f.topOf<BandDialogCard>() != f.dialog.data(); }));
    // The second way out of the question: a back request, which must count as "no" just like the
    // "Return" button.
    f.navigator->handleBackRequest();
    f.flush();
    EXPECT_EQ(f.topOf<PaymentDialog>(), f.dialog.data());
    EXPECT_EQ(f.cancels(), 0);
    // Confirmed: the dialog closes first, one cancel goes out.
    f.dialog->thinkAgainButton()->click();
    ASSERT_TRUE(f.waitFor([&] { return f.topOf<BandDialogCard>() != f.dialog.data(); }));
    // Kept in a variable so that a missing button stops the test before the click.
    QPushButton *confirm = f.button(f.topOf<BandDialogCard>(), appLocalizations().continueCancel());
    ASSERT_TRUE(confirm);
    confirm->click();
    // The click closes the question that owns the button, so the pointer must not be used again.
    confirm = nullptr;
    f.flush();
    // Checked before waiting for the panel's answer, which shows that the dialog does not stay up
    // for the cancellation.
    EXPECT_EQ(f.topOf<PaymentDialog>(), nullptr);
    ASSERT_TRUE(
        f.waitFor([&] { return f.messages.texts().contains(QStringLiteral("Order canceled")); }));
    EXPECT_EQ(f.cancels(), 1);
    EXPECT_FALSE(f.finished);
    // The page closes 500 ms after the message: at 499 it is still open, and one more millisecond
    // ends it.
    f.advance(499);
    EXPECT_FALSE(f.finished);
    f.advance(1);
    ASSERT_TRUE(f.waitFor([&] { return f.finished; }));
    // A cancelled order answers false; going home after a payment gives an empty result instead.
    EXPECT_EQ(f.result, std::optional<bool>(false));
    // The message stays over the page the customer lands on.
    f.flush();
    EXPECT_EQ(f.topOf<PaymentPage>(), nullptr);
    TransientMessageView *shown = TransientMessageView::current();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), QStringLiteral("Order canceled"));
    EXPECT_TRUE(shown->isVisible());
    // The message belongs to the main window, which is why it outlives the page that raised it.
    EXPECT_EQ(shown->window(), f.window.get());
}

// The panel can say no in two ways: a 200 whose data is false gets a fixed text, a 400 gets its
// own reason with the "Exception: " prefix removed.
TEST(PaymentDialogs, CancellationRefusedOrFailedKeepsThePage) {
    const struct {
        int status;
        Json answer;
        QString message;
    } cases[] = {
        {200, Json{{"data", false}}, QStringLiteral("Order cancel failed, please try again later")},
        {400, Json{{"message", "Exception: 只可以取消待支付订单"}},
         QStringLiteral("Failed to cancel order: 只可以取消待支付订单")},
    };
    for (const auto &c : cases) {
        DialogFixture f;
        ASSERT_TRUE(f.openDialog());
        f.panel.scriptJson(kCancelRoute, c.status, c.answer);
        f.dialog->thinkAgainButton()->click();
        ASSERT_TRUE(f.waitFor([&] { return f.topOf<BandDialogCard>() != f.dialog.data(); }));
        f.button(f.topOf<BandDialogCard>(), appLocalizations().continueCancel())->click();
        ASSERT_TRUE(f.waitFor([&] { return f.messages.texts().contains(c.message); }));
        // Well past the 500 ms after which a successful cancellation closes the page, so a wrongly
        // started close would show here.
        f.advance(1000);
        EXPECT_FALSE(f.finished);
        ASSERT_TRUE(f.page);
        EXPECT_EQ(f.page->view()->state(), LoadStateView::State::content);
        EXPECT_EQ(f.cancels(), 1);
    }
}

// Decodes the drawn picture instead of asking the view for its data, so errors in drawing are
// caught as well as wrong data.
TEST(PaymentDialogs, TheQrCodeReadsBackAsItsData) {
    DialogFixture f;
    ASSERT_TRUE(f.openDialog(3));
    EXPECT_EQ(f.dialog->titleLabel()->text(), QStringLiteral("扫码支付"));
    QrCodeView *qr = f.dialog->qrView();
    ASSERT_TRUE(qr && qr->isEncoded());
    const QString expected =
        f.panel.base() + QStringLiteral("/pay/") + kWaitingOrder + QStringLiteral("?qr=1");
    EXPECT_EQ(test::decodeQr(qr->grab().toImage()), expected);
}

TEST(QrCodeView, DataBeyondLevelMShowsTheErrorView) {
    // Version 40 at level M holds 2331 bytes.
    const QString fits(2331, QLatin1Char('a'));
    // One byte over the limit. Lower-case letters matter: they are outside the QR alphanumeric
    // set, so each takes a full byte.
    const QString tooLong(2332, QLatin1Char('a'));
    QrCodeView big(fits);
    EXPECT_TRUE(big.isEncoded());
    // A QR symbol has 17 + 4 × version modules on a side, so version 40 gives 177.
    EXPECT_EQ(big.moduleCount(), 177);
    QrCodeView failed(tooLong);
    EXPECT_FALSE(failed.isEncoded());
    EXPECT_EQ(failed.accessibleName(), QStringLiteral("二维码生成失败"));
    QrCodeView small(QStringLiteral("weixin://wxpay/bizpayurl?pr=abc"));
    EXPECT_EQ(test::decodeQr(small.grab().toImage()),
              QStringLiteral("weixin://wxpay/bizpayurl?pr=abc"));
}

// The view carries the whole quiet zone itself, four modules of white on
// every side, for short payment data (large modules) and long data alike.
TEST(QrCodeView, KeepsFourModulesOfWhiteOnEverySide) {
    for (const QString &data : {QStringLiteral("weixin://wxpay/bizpayurl?pr=abc"),
                                QStringLiteral("1"), QString(300, QLatin1Char('a'))}) {
        SCOPED_TRACE(data.toStdString());
        QrCodeView view(data);
        ASSERT_TRUE(view.isEncoded());
        const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Starts empty and grows by each dark pixel, ending as the smallest box around them all.
        QRect symbol;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    symbol |= QRect(x, y, 1, 1);
        ASSERT_FALSE(symbol.isEmpty());
        // The finder patterns put dark modules in the symbol's outer rows and
        // columns, so the dark box is the symbol.
        const double module = double(symbol.width()) / view.moduleCount();
        // QRect's right() and bottom() are the last pixel inside, hence the 1: in an image 100 px
        // wide with right() at 89, columns 90 to 99 are white, and 100 - 1 - 89 = 10.
        const int sides[] = {symbol.left(), symbol.top(), image.width() - 1 - symbol.right(),
                             image.height() - 1 - symbol.bottom()};
        for (const int white : sides)
            EXPECT_GE(white, 4 * module) << white << " px, modules of " << module << " px";
        EXPECT_EQ(test::decodeQr(image), data);
    }
}

} // namespace
} // namespace tw
