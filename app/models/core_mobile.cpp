/*
 * Reads in-process engine calls, checking the type name before other fields.
 */
#include "models/core_mobile.h"

#include "models/enum_key.h"

namespace tw {

InvokeMessage InvokeMessage::readJson(const Json &j) {
    requireEnumKey<InvokeMessageType>(j, "type");
    return recordFromJson<InvokeMessage>(j);
}

} // namespace tw
