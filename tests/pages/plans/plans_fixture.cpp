#include "plans_fixture.h"

#include "fake_page_clock.h"

#include "pages/shop/plan_detail_controller.h"
#include "pages/shop/plan_detail_page.h"
#include "panel/api_service.h"
#include "providers/account_states.h"
#include "providers/app_store.h"
#include "widgets/navigator.h"
#include "widgets/transient_message.h"

#include <QDateTime>
#include <QVBoxLayout>

namespace tw::test {

void PlansTest::SetUp() {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    standin().reset();
    api = new ApiService;
    api->updateBaseUrl(standin().api());
    // Retries on, as in the app: a change must still go out only once.
    api->setRetryUnit(std::chrono::milliseconds(5));
    run(api->login(standin().demoEmail(), standin().demoPassword()));
    store = std::make_unique<AppStore>(Config{}, AppState::initial(1000, 10), api);
    account = &store->account();
    now = QDateTime::currentSecsSinceEpoch();
    payments.clear();
}

void PlansTest::TearDown() {
    // The window goes first, and its pending events are drained while the store still exists,
    // since the pages in it hold a pointer to that store.
    window.reset();
    drainEvents();
    account = nullptr;
    store.reset();
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

ScreenContext PlansTest::context() {
    ScreenContext c;
    c.api = api;
    c.store = store.get();
    // Reads the fixture's `now` at each call, so a test can move the time after a page is built.
    c.shell.nowSeconds = [this] { return now; };
    // The payment page a new order opens; its delays wait for nobody here.
    c.makeClock = [](QObject *owner) -> PageClock * { return new FakePageClock(owner); };
    return c;
}

void PlansTest::recordPayments(PlanDetailPage *page) {
    QObject::connect(page->controller(), &PlanDetailController::ordered, page,
                     [this](const PaymentStep &step) { payments.append(step); });
}

Navigator *PlansTest::host(QWidget *page, QSize size) {
    window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *navigator = new Navigator(window.get());
    layout->addWidget(navigator);
    navigator->setInitialPage(page);
    window->resize(size);
    window->show();
    drainEvents();
    return navigator;
}

void PlansTest::cancelWaitingOrders() {
    const OrderResponse orders = run(api->fetchOrders());
    for (const Order &o : orders.data) {
        if (o.status == 0) {
            // A failed ASSERT leaves only this function; the calling test goes on, marked as
            // failed.
            ASSERT_TRUE(run(api->cancelOrder(o.tradeNo)));
        }
    }
}

QString PlansTest::shownMessage() {
    TransientMessageView *view = TransientMessageView::current();
    return view ? view->text() : QString();
}

} // namespace tw::test
