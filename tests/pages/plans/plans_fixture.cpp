#include "plans_fixture.h"

#include "panel/api_service.h"
#include "providers/account_states.h"
#include "reactive/context.h"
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
    reactiveContext = reactive::Context::create();
    account = new AccountStates(reactiveContext, api);
    now = QDateTime::currentSecsSinceEpoch();
    payments.clear();
}

void PlansTest::TearDown() {
    window.reset();
    drainEvents();
    delete account;
    account = nullptr;
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

ShopContext PlansTest::context() {
    ShopContext c;
    c.api = api;
    c.account = account;
    c.nowSeconds = [this] { return now; };
    c.openPayment = [this](QWidget *, const PaymentStep &step) { payments.append(step); };
    return c;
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
            ASSERT_TRUE(run(api->cancelOrder(o.tradeNo)));
        }
    }
}

QString PlansTest::shownMessage() {
    TransientMessageView *view = TransientMessageView::current();
    return view ? view->text() : QString();
}

} // namespace tw::test
