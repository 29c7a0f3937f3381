// Screenshots for the eye (build/screenshots/shop_*.png): the payment page,
// both dialogs, the QR error, the order history and the traffic page, in
// light, dark and Persian, at 1000x700 and 480x800.

#include "pages/shop/payment_dialogs.h"
#include "pages/shop/payment_method_card.h"
#include "pages/shop/payment_page.h"
#include "pages/shop/traffic_detail_page.h"
#include "screen_look.h"
#include "tabs/orders/orders_tab.h"

#include "shop_fixture.h"

#include "l10n/locale_id.h"
#include "widgets/base_navigator.h"
#include "widgets/modal_route.h"
#include "widgets/theme.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>

namespace tw {
namespace {

using test::kCancelRoute;
using test::kCheckoutRoute;
using test::kWaitingOrder;

// A new fixture for each look and size gives every round its own store, navigator and icon cache.
// The test fails only when a page or dialog is not reached in time; the pictures are written for
// viewing and compared with nothing.
TEST(ShopScreenshots, Saved) {
    theme().install();
    const QString folder = test::binScreenshotFolder();
    QDir().mkpath(folder);
    for (const test::ScreenLook &look : test::kScreenLooks) {
        test::applyScreenLook(look);
        for (const QSize size : {QSize(1000, 700), QSize(480, 800)}) {
            // The two sizes differ in width, so look name and width together keep the file names
            // apart: the payment page of the narrow window ends in "_480.png".
            const QString suffix = QString::fromLatin1(look.name) + QStringLiteral("_") +
                                   QString::number(size.width());
            test::ShopFixture f(size);
            // The backdrops are finished between two flushes: the first lets a route just pushed
            // settle, the second delivers what finishing the backdrops set off, and only then is
            // the window grabbed.
            const auto save = [&](const QString &name) {
                f.flush();
                for (Route *route : f.navigator->routes())
                    if (auto *modal = qobject_cast<ModalRoute *>(route))
                        modal->finishBackdrop();
                f.flush();
                f.window->grab().save(folder + QStringLiteral("/shop_") + name +
                                      QStringLiteral("_") + suffix + QStringLiteral(".png"));
            };
            // Returns null when a wait runs out, because a fatal gtest assertion cannot stand in a
            // lambda that returns a value. The callers assert on the pointer instead.
            const auto openPayment = [&]() -> PaymentPage * {
                // 19900 is the waiting order's ¥199.00 in hundredths.
                auto opening = PaymentPage::open(
                    f.root, PaymentArgs{kWaitingOrder, QStringLiteral("WELCOME20"), 24875, 19900},
                    f.context);
                Q_UNUSED(opening);
                f.flush();
                auto *page = f.topOf<PaymentPage>();
                // Both conditions are needed: a load that ended without an order would leave
                // nothing to pay.
                if (!page || !f.waitFor([&] { return !page->isLoading() && page->order(); }))
                    return nullptr;
                // Channel 2's own icon, which each fixture's cache fetches once.
                if (!f.waitFor([&] { return page->cards()[1]->showsOwnIcon(); }))
                    return nullptr;
                page->cards()[1]->click();
                return page;
            };
            {
                PaymentPage *page = openPayment();
                ASSERT_TRUE(page);
                save(QStringLiteral("payment"));
                page->payButton()->click(); // channel 2: the browser, then the confirmation
                ASSERT_TRUE(f.waitFor([&] { return f.topOf<PaymentDialog>() != nullptr; }));
                save(QStringLiteral("confirm_dialog"));
                f.topOf<PaymentDialog>()->thinkAgainButton()->click();
                // The payment dialog is itself a BandDialogCard, so waiting for just any card
                // could succeed on the dialog still on top. The cast leaves it out, and the wait
                // ends only with the question above it.
                ASSERT_TRUE(f.waitFor([&] {
                    auto *card = f.topOf<BandDialogCard>();
                    return card && !qobject_cast<PaymentDialog *>(card);
                }));
                save(QStringLiteral("cancel_question"));
                // The routes come off from the top: first the question, then the payment dialog
                // under it, which topOf can find only once the question is gone, then the page.
                f.navigator->handleBackRequest();
                closeRoute(f.topOf<PaymentDialog>());
                closeRoute(page);
                f.flush();
            }
            for (const bool broken : {false, true}) {
                // Type 0 brings up the QR dialog in place of the browser. The broken round sends
                // 3000 bytes, more than the 2953 a QR code can hold in byte mode, so no code can
                // be drawn.
                f.panel.scriptJson(kCheckoutRoute, 200,
                                   Json{{"type", 0},
                                        {"data", broken ? std::string(3000, 'x')
                                                        : toStd(f.panel.base()) + "/pay/" +
                                                              toStd(kWaitingOrder) + "?qr=1"}});
                PaymentPage *page = openPayment();
                ASSERT_TRUE(page);
                // Replaces the choice of the second card that openPayment made.
                page->cards()[2]->click();
                page->payButton()->click();
                ASSERT_TRUE(f.waitFor([&] { return f.topOf<PaymentDialog>() != nullptr; }));
                save(broken ? QStringLiteral("qr_error") : QStringLiteral("qr_dialog"));
                closeRoute(f.topOf<PaymentDialog>());
                f.flush();
                closeRoute(page);
                f.flush();
            }
            {
                OrdersTab::openSheet(f.root, f.context);
                f.flush();
                auto *tab = f.topOf<OrdersTab>();
                ASSERT_TRUE(tab);
                ASSERT_TRUE(f.waitFor([&] { return !tab->isLoading(); }));
                save(QStringLiteral("orders"));
                closeRoute(tab);
                f.flush();
            }
            {
                auto *page = new TrafficDetailPage(f.context);
                auto pushing = f.navigator->pushRoute(BaseNavigator::routeFor(f.navigator, page));
                Q_UNUSED(pushing);
                ASSERT_TRUE(f.waitFor([&] { return !page->isLoading(); }));
                // The traffic page is the last picture of the round, so it stays open until the
                // fixture goes.
                save(QStringLiteral("traffic"));
            }
        }
    }
    // The look outlives the fixtures, so it is put back for the tests that follow in the same
    // process.
    test::resetScreenLook();
}

} // namespace
} // namespace tw
