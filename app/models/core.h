#pragma once

// Records of the app <-> engine exchange (one JSON text per line).
//
//   Action        request written by the app: method, data, default-value, id.
//   ActionResult  reply read from the engine: method, data, id.
//   AppMessage    event pushed by the engine; it rides as JSON *text* in the
//                 data of a "message" reply.
//
// Parameter records (ChangeProxyParams, UpdateGeoDataParams, DelayTestParams,
// ConfigExtendedParams, and CoreState / UpdateConfigParams in core_state.h)
// travel as JSON text inside Action::data, never as nested objects: use
// paramsData(record) to build that value.
//
// Every writer emits all keys in declared order; a missing value is JSON null.
// Readers throw tw::JsonReadError: BadEnum for a missing or unknown method or
// type name, WrongType / MissingKey for a field of the wrong kind or a missing
// required field.

#include "enum/enums.h"
#include "models/record.h"

#include <QString>

#include <optional>

namespace tw {

// The compact JSON text of a record, as it goes on the wire.
template <Record R> QString jsonText(const R &record) {
    return dumpJson(toJson(record));
}

// The value of Action::data for a parameter record: its JSON text as a string.
template <Record R> Json paramsData(const R &record) {
    return Json(toStd(jsonText(record)));
}

struct Action {
    ActionMethod method = ActionMethod::message;
    Json data;         // null, a plain text, or the JSON text of a parameter record
    Json defaultValue; // "" for text requests, false for boolean ones, else null
    QString id;
    TW_RECORD(Action)
    static auto fields() {
        return std::tuple{
            field("method", &Action::method),
            field("data", &Action::data),
            fieldKey("defaultValue", "default-value", &Action::defaultValue),
            field("id", &Action::id),
        };
    }
};

struct ActionResult {
    ActionMethod method = ActionMethod::message;
    Json data;
    std::optional<QString> id;
    TW_RECORD(ActionResult)
    static auto fields() {
        return std::tuple{
            field("method", &ActionResult::method, Required),
            field("data", &ActionResult::data),
            field("id", &ActionResult::id),
        };
    }
    static ActionResult readJson(const Json &j);
};

struct AppMessage {
    AppMessageType type = AppMessageType::log;
    Json data;
    TW_RECORD(AppMessage)
    static auto fields() {
        return std::tuple{
            field("type", &AppMessage::type, Required),
            field("data", &AppMessage::data),
        };
    }
    static AppMessage readJson(const Json &j);
};

// The kind of data a reply carries for each method.
enum class ReplyDataKind {
    text,       // a JSON string
    boolean,    // a JSON boolean
    asReceived, // handed on without a check
};

ReplyDataKind replyDataKind(ActionMethod method);

// True when `data` is of the kind that replies to `method` carry.
bool replyDataMatches(ActionMethod method, const Json &data);

// Action::defaultValue for a requester that expects the given kind.
Json actionDefaultValue(ReplyDataKind expected);

// The event carried by a "message" reply's data: none for an empty text.
// Throws JsonReadError when the data is not a text (WrongType), not JSON
// (BadFormat) or not an AppMessage.
std::optional<AppMessage> readMessageEvent(const Json &data);

// ---- Parameter records -------------------------------------------------

struct ChangeProxyParams {
    QString groupName;
    QString proxyName;
    TW_RECORD(ChangeProxyParams)
    static auto fields() {
        return std::tuple{
            fieldKey("groupName", "group-name", &ChangeProxyParams::groupName),
            fieldKey("proxyName", "proxy-name", &ChangeProxyParams::proxyName),
        };
    }
};

struct UpdateGeoDataParams {
    QString geoType; // "GeoIp", "GeoSite", "MMDB" or "ASN"
    QString geoName; // "GeoIP.dat", "GeoSite.dat", "geoip.metadb", "ASN.mmdb"
    TW_RECORD(UpdateGeoDataParams)
    static auto fields() {
        return std::tuple{
            fieldKey("geoType", "geo-type", &UpdateGeoDataParams::geoType),
            fieldKey("geoName", "geo-name", &UpdateGeoDataParams::geoName),
        };
    }
};

// Data of "asyncTestDelay". The engine gives up on the proxy after `timeout`
// milliseconds; the request itself waits a little longer.
struct DelayTestParams {
    static constexpr int kDefaultTimeoutMs = 5000;
    QString proxyName;
    int timeout = kDefaultTimeoutMs;
    QString testUrl;
    TW_RECORD(DelayTestParams)
    static auto fields() {
        return std::tuple{
            fieldKey("proxyName", "proxy-name", &DelayTestParams::proxyName),
            field("timeout", &DelayTestParams::timeout),
            fieldKey("testUrl", "test-url", &DelayTestParams::testUrl),
        };
    }
};

struct ConfigExtendedParams {
    bool isPatch = false;
    OrderedMap<QString, QString> selectedMap; // group name -> chosen proxy
    bool overrideDns = false;
    QString testUrl;
    TW_RECORD(ConfigExtendedParams)
    static auto fields() {
        return std::tuple{
            fieldKey("isPatch", "is-patch", &ConfigExtendedParams::isPatch),
            fieldKey("selectedMap", "selected-map", &ConfigExtendedParams::selectedMap),
            fieldKey("overrideDns", "override-dns", &ConfigExtendedParams::overrideDns),
            fieldKey("testUrl", "test-url", &ConfigExtendedParams::testUrl),
        };
    }
};

} // namespace tw
