#pragma once

// What the plan pages' tests share: the panel stand-in with a panel client
// signed in as the demo account, the account states over it, a present time
// of the test's choosing, the payment steps asked for, and a window with a
// navigator to show a page in.

#include "event_loop.h"
#include "panel_standin_fixture.h"

#include "pages/shop/shop_context.h"

#include <QList>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace tw {
class AccountStates;
class ApiService;
class Navigator;
namespace reactive {
class Context;
}
} // namespace tw

namespace tw::test {

class PlansTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    static PanelStandin &standin() { return PanelStandin::instance(); }
    static QString apiPath(const char *path) { return QStringLiteral("/api/v1") + path; }
    // The number of requests the stand-in received for an API path.
    static int arrivals(const char *path) { return int(standin().requests(apiPath(path)).size()); }

    ShopContext context();
    // A window whose navigator shows `page` first (it takes the page).
    Navigator *host(QWidget *page, QSize size = {1000, 700});
    // The seeded order that waits for payment goes, so new orders are taken.
    void cancelWaitingOrders();
    // The text of the transient message shown now, empty when none.
    static QString shownMessage();

    ApiService *api = nullptr; // outlives the test: late answers end on their own
    std::shared_ptr<reactive::Context> reactiveContext;
    AccountStates *account = nullptr;
    qint64 now = 0;
    QList<PaymentStep> payments;
    std::unique_ptr<QWidget> window;
};

} // namespace tw::test
