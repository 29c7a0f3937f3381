#pragma once

// The engine link's wire form of one request and one reply, written and read
// without the record toolkit's general machinery: every request and every
// reply passes here, thousands per second under load. The forms are those of
// the Action and ActionResult records (tests hold them to it).

#include "enum/enums.h"
#include "models/qt_json.h"

#include <QByteArray>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// The method's name on the wire ("getProxies").
const std::string &actionWireName(ActionMethod method);
std::optional<ActionMethod> actionMethodFromWire(std::string_view name);

// A request id, kept in place: thousands are open at once under load.
class RequestId {
public:
    std::string_view text() const { return {m_text.data(), m_length}; }

private:
    friend RequestId makeRequestId(ActionMethod method);
    // The longest method name, "#", the twenty digits of a time and eight
    // letters fit.
    std::array<char, 64> m_text{};
    std::size_t m_length = 0;
};

// The request id: the method's wire name, "#", the time in microseconds and
// eight random lowercase letters.
RequestId makeRequestId(ActionMethod method);

// The JSON text of an Action, in the record's key order, without line feed.
QByteArray actionLine(ActionMethod method, const Json &data, const Json &defaultValue,
                      std::string_view id);

// The parts of a reply object, pointing into it. None when the object is not
// a plain reply (no known "method" text, an "id" that is neither text nor
// null): the record reader then decides and names the fault.
struct ReplyFields {
    ActionMethod method = ActionMethod::message;
    const Json *data = nullptr; // null when the reply has no "data"
    std::optional<std::string_view> id;
};
std::optional<ReplyFields> readReplyFields(const Json &reply);

// The engine's usual reply line, read in one pass: one object whose members
// are "method" (a known method name), "data" and "id" (a plain text or null),
// in any order. Every other line (escapes in a name, the method or the id,
// other or repeated members, anything that is not valid JSON) is left to the
// general reader: the answer is then none, never another reading of the line.
struct ReplyLine {
    ActionMethod method = ActionMethod::message;
    Json data;                          // null when the reply has none
    std::optional<std::string_view> id; // points into the line
};
std::optional<ReplyLine> readReplyLine(std::string_view line);

} // namespace tw
