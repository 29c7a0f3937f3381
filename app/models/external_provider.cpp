/*
 * Reads a provider in two passes: the general record reader fills the ordinary fields, then a
 * separate reader converts the quota object. Failures inside the quota are rethrown with the key
 * added at each level.
 */
#include "models/external_provider.h"

namespace tw {

std::optional<SubscriptionInfo> subscriptionInfoFormCore(const Json &object) {
    if (object.is_null())
        return std::nullopt;
    if (!object.is_object())
        throwWrongType(JsonKind::object, object);
    auto count = [&](const char *key) -> std::int64_t {
        const auto it = object.find(key);
        // The integer codec rejects null, so null is turned into 0 here; a real such as 1024.9
        // goes on and reads as 1024.
        if (it == object.end() || it->is_null())
            return 0;
        try {
            return JsonCodec<std::int64_t>::read(*it);
        } catch (const JsonReadError &e) {
            rethrowWithKey(e, key);
        }
    };
    SubscriptionInfo info;
    info.upload = count("Upload");
    info.download = count("Download");
    info.total = count("Total");
    info.expire = count("Expire");
    return info;
}

ExternalProvider ExternalProvider::readJson(const Json &j) {
    if (!j.is_object())
        throwNotAnObject("ExternalProvider", j);
    // The engine's quota keys differ from the stored form: read them apart.
    Json rest = j;
    rest.erase("subscription-info");
    ExternalProvider provider = recordFromJson<ExternalProvider>(rest);
    // Searches the untouched input, since the copy has lost this key; when absent, the quota stays
    // empty.
    const auto it = j.find("subscription-info");
    if (it != j.end()) {
        try {
            provider.subscriptionInfo = subscriptionInfoFormCore(*it);
        } catch (const JsonReadError &e) {
            rethrowWithKey(e, "subscription-info");
        }
    }
    return provider;
}

} // namespace tw
