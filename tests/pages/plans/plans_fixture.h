#pragma once

// What the plan pages' tests share: the panel stand-in with a panel client
// signed in as the demo account, the app store over it (its account states),
// a present time of the test's choosing, the payment steps the pages made,
// and a window with a navigator to show a page in.

#include "event_loop.h"
#include "panel_standin_fixture.h"

#include "pages/screen_context.h"
#include "pages/shop/plan_payment_step.h"

#include <QList>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace tw {
class AccountStates;
class ApiService;
class AppStore;
class Navigator;
class PlanDetailPage;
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

    // The client, the store, the present time, page clocks of their own.
    ScreenContext context();
    // Records the orders `page` hands to the payment step in `payments`.
    void recordPayments(PlanDetailPage *page);
    // A window whose navigator shows `page` first (it takes the page).
    Navigator *host(QWidget *page, QSize size = {1000, 700});
    // The seeded order that waits for payment goes, so new orders are taken.
    void cancelWaitingOrders();
    // The text of the transient message shown now, empty when none.
    static QString shownMessage();

    ApiService *api = nullptr; // outlives the test: late answers end on their own
    std::unique_ptr<AppStore> store;
    AccountStates *account = nullptr; // the store's
    qint64 now = 0;
    QList<PaymentStep> payments;
    std::unique_ptr<QWidget> window;
};

} // namespace tw::test
