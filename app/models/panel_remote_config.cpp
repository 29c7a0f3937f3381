/*
 * Checks a key that fields() omits, then lets the generic reader fill the record.
 */
#include "models/panel_remote_config.h"

namespace tw {

RemoteConfig RemoteConfig::readJson(const Json &j) {
    if (!j.is_object())
        throwNotAnObject("RemoteConfig", j);
    const auto it = j.find("Authentication");
    // An explicit null is reported as a missing key, not a wrong type.
    if (it == j.end() || it->is_null())
        throwMissingKey("Authentication");
    if (!it->is_string())
        throwWrongType(JsonKind::text, *it);
    return recordFromJson<RemoteConfig>(j);
}

} // namespace tw
