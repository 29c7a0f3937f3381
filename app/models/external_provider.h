#pragma once

// A proxy or rule provider as the engine reports it.

#include "models/profile.h"
#include "models/record.h"

#include <optional>

namespace tw {

// The engine's quota object ("Upload", "Download", "Total", "Expire", each a
// number or null). None for a missing or null object; a missing count is 0.
std::optional<SubscriptionInfo> subscriptionInfoFormCore(const Json &object);

struct ExternalProvider {
    QString name;
    QString type;
    std::optional<QString> path;
    std::int64_t count = 0;
    std::optional<SubscriptionInfo> subscriptionInfo; // written in its stored (lowercase) form
    bool isUpdating = false;
    QString vehicleType;
    DateTime updateAt;
    TW_RECORD(ExternalProvider)
    static auto fields() {
        return std::tuple{
            field("name", &ExternalProvider::name, Required),
            field("type", &ExternalProvider::type, Required),
            field("path", &ExternalProvider::path),
            field("count", &ExternalProvider::count, Required),
            fieldKey("subscriptionInfo", "subscription-info", &ExternalProvider::subscriptionInfo),
            field("isUpdating", &ExternalProvider::isUpdating),
            fieldKey("vehicleType", "vehicle-type", &ExternalProvider::vehicleType, Required),
            fieldKey("updateAt", "update-at", &ExternalProvider::updateAt, Required),
        };
    }
    // Reads the engine's form: "subscription-info" with capitalised keys.
    static ExternalProvider readJson(const Json &j);
};

} // namespace tw
