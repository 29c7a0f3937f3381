#pragma once

// The engine link's wire form of one request and one reply, written and read
// without the record toolkit's general machinery: every request and every
// reply passes here, thousands per second under load. The forms are those of
// the Action and ActionResult records (tests hold them to it).

#include "enum/enums.h"
#include "models/qt_json.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <string_view>

namespace tw {

// The method's name on the wire ("getProxies").
const std::string &actionWireName(ActionMethod method);
std::optional<ActionMethod> actionMethodFromWire(std::string_view name);

// The request id: the method's wire name, "#", the time in microseconds and
// eight random lowercase letters.
std::string makeRequestId(ActionMethod method);

// The JSON text of an Action, in the record's key order, without line feed.
QByteArray actionLine(ActionMethod method, const Json &data, const Json &defaultValue,
                      const std::string &id);

// The parts of a reply object, pointing into it. None when the object is not
// a plain reply (no known "method" text, an "id" that is neither text nor
// null): the record reader then decides and names the fault.
struct ReplyFields {
    ActionMethod method = ActionMethod::message;
    const Json *data = nullptr; // null when the reply has no "data"
    std::optional<std::string_view> id;
};
std::optional<ReplyFields> readReplyFields(const Json &reply);

} // namespace tw
