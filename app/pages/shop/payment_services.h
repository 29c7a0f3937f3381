#pragma once

// What the payment page, the order history and the traffic page reach
// outside themselves. The application sets them once, when it registers the
// screens (setPaymentServices); tests set their own. Navigation goes through
// appRoutes(), channel icons through request(), addresses through
// openWebUrl.

#include <QObject>

#include <functional>

namespace tw {

class ApiService;
class PageClock;

struct PaymentServices {
    // The panel client; null: apiService().
    ApiService *api = nullptr;
    // Raises the account's payment counter (AccountStates::notifyPaymentSuccess).
    std::function<void()> notifyPaymentSuccess;
    // A clock for a page's delays, owned by `owner`; none: a real PageClock.
    std::function<PageClock *(QObject *owner)> makeClock;
};

void setPaymentServices(PaymentServices services);
const PaymentServices &paymentServices();

// The panel client the shop pages use.
ApiService &shopApi();
// A clock owned by `owner`, as the services make it.
PageClock *makeShopClock(QObject *owner);

} // namespace tw
