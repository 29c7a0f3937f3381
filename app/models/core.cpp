/*
 * Turns engine replies and events from JSON into records and settles what kind of data each
 * method's reply carries. One switch classifies methods as text, boolean or unchecked; the reply
 * check consults it, and the default value is chosen from the same kinds. Events arrive nested:
 * the data of a message reply is itself JSON text, decoded a second time into an AppMessage.
 * Nothing here keeps state between calls.
 */
#include "models/core.h"

#include "models/enum_key.h"

namespace tw {

ActionResult ActionResult::readJson(const Json &j) {
    // Runs before the record reader so that a missing or null method fails as BadEnum, not as a
    // missing required key. A non-object passes through and fails in the record reader.
    requireEnumKey<ActionMethod>(j, "method");
    return recordFromJson<ActionResult>(j);
}

AppMessage AppMessage::readJson(const Json &j) {
    requireEnumKey<AppMessageType>(j, "type");
    return recordFromJson<AppMessage>(j);
}

ReplyDataKind replyDataKind(ActionMethod method) {
    switch (method) {
    case ActionMethod::message:
    case ActionMethod::validateConfig:
    case ActionMethod::updateConfig:
    case ActionMethod::getProxies:
    case ActionMethod::changeProxy:
    case ActionMethod::getTraffic:
    case ActionMethod::getTotalTraffic:
    case ActionMethod::asyncTestDelay:
    case ActionMethod::getConnections:
    case ActionMethod::getExternalProviders:
    case ActionMethod::getExternalProvider:
    case ActionMethod::updateGeoData:
    case ActionMethod::updateExternalProvider:
    case ActionMethod::sideLoadExternalProvider:
    case ActionMethod::getCountryCode:
    case ActionMethod::getMemory:
        return ReplyDataKind::text;
    case ActionMethod::initClash:
    case ActionMethod::getIsInit:
    case ActionMethod::shutdown:
    case ActionMethod::resetTraffic:
    case ActionMethod::closeConnections:
    case ActionMethod::closeConnection:
    case ActionMethod::startListener:
    case ActionMethod::stopListener:
    case ActionMethod::setState:
        return ReplyDataKind::boolean;
    case ActionMethod::forceGc:
    case ActionMethod::startLog:
    case ActionMethod::stopLog:
    case ActionMethod::getProfile:
    case ActionMethod::setFdMap:
    case ActionMethod::setProcessMap:
    case ActionMethod::startTun:
    case ActionMethod::stopTun:
    case ActionMethod::getRunTime:
    case ActionMethod::updateDns:
    case ActionMethod::getAndroidVpnOptions:
    case ActionMethod::getCurrentProfileName:
        return ReplyDataKind::asReceived;
    }
    // Reached only by a value outside the listed enumerators; with no default label, compilers can
    // warn about an unhandled new method.
    return ReplyDataKind::asReceived;
}

bool replyDataMatches(ActionMethod method, const Json &data) {
    switch (replyDataKind(method)) {
    case ReplyDataKind::text:
        return data.is_string();
    case ReplyDataKind::boolean:
        return data.is_boolean();
    case ReplyDataKind::asReceived:
        return true;
    }
    return true;
}

Json actionDefaultValue(ReplyDataKind expected) {
    switch (expected) {
    case ReplyDataKind::text:
        return Json("");
    case ReplyDataKind::boolean:
        return Json(false);
    case ReplyDataKind::asReceived:
        break;
    }
    return Json(nullptr);
}

std::optional<AppMessage> readMessageEvent(const Json &data) {
    if (!data.is_string())
        throwWrongType(JsonKind::text, data);
    const std::string &text = data.get_ref<const std::string &>();
    // Empty text is not valid JSON, so it must return before the parse, which would throw.
    if (text.empty())
        return std::nullopt;
    Json decoded;
    try {
        decoded = Json::parse(text);
    } catch (const Json::exception &e) {
        throw JsonReadError(JsonReadError::Kind::BadFormat,
                            std::string("message event is not JSON: ") + e.what());
    }
    // Stays outside the try, so a record reader's failure keeps its own kind instead of becoming
    // BadFormat.
    return fromJson<AppMessage>(decoded);
}

} // namespace tw
