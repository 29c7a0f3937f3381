#pragma once

// The engine's answer to an update of one geo-data file.

#include <nlohmann/json.hpp>

#include <string>

namespace standin {

// "" when the file would be downloaded, else why not: an unknown file, or no
// download address for it in the last configuration's "geox-url" (an address
// that configuration left out is the engine's own default).
std::string geoDataUpdateAnswer(const nlohmann::ordered_json &geoXUrl, const std::string &geoName);

} // namespace standin
