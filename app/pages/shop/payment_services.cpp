/*
 * Holds the shop pages' services in one function-local static and applies the fallbacks at each
 * call, so replacing the services affects later calls but not the clocks already made.
 */
#include "pages/shop/payment_services.h"

#include "common/page_clock.h"
#include "panel/api_service.h"

namespace tw {

namespace {

PaymentServices &current() {
    static PaymentServices services;
    return services;
}

} // namespace

void setPaymentServices(PaymentServices services) {
    current() = std::move(services);
}

const PaymentServices &paymentServices() {
    return current();
}

ApiService &shopApi() {
    return current().api ? *current().api : apiService();
}

PageClock *makeShopClock(QObject *owner) {
    if (current().makeClock)
        return current().makeClock(owner);
    return new PageClock(owner);
}

} // namespace tw
