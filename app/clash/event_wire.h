#pragma once

// The engine's log events read in one pass: under a flood they come by the
// ten thousand a second, and building a JSON tree of each only to take two
// texts out of it was most of their cost. Every other event, and a log event
// of any other form, is left to the general reader.

#include "models/log.h"

#include <optional>
#include <string_view>

namespace tw {

// The log line of an event {"type": "log", "data": {"LogLevel": <name>,
// "Payload": <text or null>}} (members in any order, blanks allowed). None
// for anything else (another type, escapes in a name, an unknown level, a
// payload that is no text, other or repeated members, not JSON): the general
// reader then decides, and names the fault.
std::optional<Log> readLogEvent(std::string_view text);

} // namespace tw
