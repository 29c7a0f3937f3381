/*
 * Reads a log event in one pass over its text. readLogEvent() walks the outer object and keeps the
 * data member as an undecoded view, which readLogFields() then walks the same way. A member that
 * does not fit ends the reading with none, so no half-read line comes out.
 */
#include "clash/event_wire.h"

#include "clash/json_line.h"
#include "enum/enum_traits.h"
#include "models/qt_json.h"

namespace tw {

namespace {

struct LogFields {
    std::optional<LogLevel> level;
    std::optional<QString> payload;
};

std::optional<LogFields> readLogFields(std::string_view object) {
    jsonline::ObjectReader reader(object);
    LogFields fields;
    // Needed beside fields.payload, which stays empty after a null: a second Payload is refused
    // even then.
    bool hasPayload = false;
    while (const auto member = reader.next()) {
        if (member->name == "LogLevel" && !fields.level) {
            const auto name = jsonline::plainText(member->value);
            fields.level = name ? findEnumByJsonName<LogLevel>(*name) : std::nullopt;
            if (!fields.level)
                return std::nullopt;
        } else if (member->name == "Payload" && !hasPayload) {
            hasPayload = true;
            if (member->value == "null")
                continue;
            if (const auto plain = jsonline::plainText(member->value)) {
                // Printable ASCII: no decoding needed.
                fields.payload = QString::fromLatin1(plain->data(), qsizetype(plain->size()));
                continue;
            }
            // Texts with escapes or non-ASCII characters are decoded here; a number or an object
            // is refused.
            const auto text = jsonline::value(member->value);
            if (!text || !text->is_string())
                return std::nullopt;
            fields.payload = jsonString(*text);
        } else {
            return std::nullopt;
        }
    }
    // The loop also ends on malformed input, which complete() tells from a finished object. A
    // missing Payload passes as none, a missing LogLevel does not.
    if (!fields.level || !reader.complete())
        return std::nullopt;
    return fields;
}

} // namespace

std::optional<Log> readLogEvent(std::string_view text) {
    jsonline::ObjectReader reader(text);
    bool isLog = false;
    std::optional<std::string_view> data;
    while (const auto member = reader.next()) {
        if (member->name == "type" && !isLog) {
            const auto type = jsonline::plainText(member->value);
            if (!type || *type != "log")
                return std::nullopt;
            isLog = true;
        } else if (member->name == "data" && !data) {
            data = member->value;
        } else {
            return std::nullopt;
        }
    }
    if (!isLog || !data || !reader.complete())
        return std::nullopt;
    // Read only now, as data may come before type.
    auto fields = readLogFields(*data);
    if (!fields)
        return std::nullopt;
    return Log(*fields->level, std::move(fields->payload));
}

} // namespace tw
