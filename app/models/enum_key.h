#pragma once

// An enumeration key that a reader cannot do without (a reply's method, an
// event's type, a log line's level): missing, null or not text is reported
// like an unknown name, as BadEnum listing the accepted names.

#include "models/json_codec.h"

namespace tw {

template <AppEnum E> void requireEnumKey(const Json &object, const char *key) {
    if (!object.is_object())
        return; // the record reader reports the wrong kind
    const auto it = object.find(key);
    if (it != object.end() && it->is_string())
        return; // an unknown name fails in the enum's own reader
    const std::string got =
        (it == object.end() || it->is_null()) ? std::string("null") : it->dump();
    throw JsonReadError(JsonReadError::Kind::BadEnum,
                        std::string(key) + ": " + got +
                            " is not one of the supported values: " + enumJsonNameList<E>());
}

} // namespace tw
