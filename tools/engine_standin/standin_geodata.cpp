/*
 * Looks up which key of the address object belongs to a geo-data file, then judges its value. A
 * key that is absent passes, as does a missing object; one that is present but empty or not text
 * is refused.
 */
#include "standin_geodata.h"

#include <map>

namespace standin {

std::string geoDataUpdateAnswer(const nlohmann::ordered_json &geoXUrl, const std::string &geoName) {
    static const std::map<std::string, std::string> keys = {
        {"geoip.metadb", "mmdb"},
        {"ASN.mmdb", "asn"},
        {"GeoIP.dat", "geoip"},
        {"GeoSite.dat", "geosite"},
    };
    const auto key = keys.find(geoName);
    if (key == keys.end())
        return "unsupported geo data: " + geoName;
    if (!geoXUrl.is_object() || !geoXUrl.contains(key->second))
        return "";
    const auto &address = geoXUrl[key->second];
    if (!address.is_string() || address.get<std::string>().empty())
        return "no download address is set for " + geoName;
    return "";
}

} // namespace standin
