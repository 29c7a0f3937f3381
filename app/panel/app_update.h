#pragma once

// The update manifest: decoding and the normalised result that the update
// check compares with the running version. The fetch itself is
// ApiService::checkAppUpdate.

#include "models/qt_json.h"

#include <optional>

namespace tw {

// Plain JSON or Base64 of UTF-8 JSON; none unless it holds an object.
std::optional<Json> decodeUpdateData(const Json &input);

// {"version", "body", "download_url"}: the top-level values, each replaced by
// a non-null value of the "platforms"."windows" entry; "1.0.0" and "新版本发布"
// when missing, "download_url" possibly null.
Json extractPlatformSpecificUpdateInfo(const Json &manifest);

} // namespace tw
