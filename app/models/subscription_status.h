#pragma once

// The home page's verdict on the signed-in account's subscription: whether it
// has a plan that has not expired, and, when not, the catalogue text that
// says why (planExpired or noPlan; loadingFailedDesc when the check gave up).
// Unjudged, it is (false, none). The connect button and the server selector
// follow it.

#include "models/record.h"

#include <QString>

#include <optional>

namespace tw {

struct SubscriptionStatus {
    bool isValid = false;
    std::optional<QString> message;
    TW_RECORD(SubscriptionStatus)
    static auto fields() {
        return std::tuple{field("isValid", &SubscriptionStatus::isValid),
                          field("message", &SubscriptionStatus::message)};
    }
};

} // namespace tw
