#pragma once

// A configuration or manifest published either as plain JSON or as Base64 of
// UTF-8 JSON.

#include "models/qt_json.h"

#include <optional>

namespace tw {

// The input as text (JSON-encoded when it is not a text) is tried as Base64
// (standard or URL-safe alphabet) of UTF-8 JSON first; when it is not Base64,
// the input itself if it is an object, else the text parsed as JSON. The
// result must be a JSON object; anything else gives none. A text that is
// Base64 but does not hold an object gives none, with no second try.
std::optional<Json> decodeConfigData(const Json &input);

} // namespace tw
