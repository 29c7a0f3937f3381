#pragma once

// Reads JSON text into the app's ordered JSON in one pass. The ordered
// object type looks each new key up among the keys before it, so the usual
// parser takes time that grows with the square of an object's size; this
// reader appends keys in arrival order without a look-up. A key sent twice
// in one object is kept twice (look-ups find the first).

#include "models/qt_json.h"

#include <string_view>

namespace tw {

// Throws Json::parse_error (or another nlohmann exception) like Json::parse.
Json readOrderedJson(std::string_view text);

} // namespace tw
