/*
 * Builds the YAML text of a profile from a proxy count and an optional group name; the same
 * arguments give the same text. A proxy's index settles its name, server, port, kind and
 * credentials, and the groups refer to proxies by the names proxyName gives. generateProfile
 * writes the proxies while sorting their names by region, then the groups, then the rules that
 * send traffic to the Proxy group.
 */
#include "profile_generator.h"

#include <cstdio>
#include <vector>

namespace tw::bench {

namespace {

const char *const kRegions[] = {"HK", "JP", "US", "SG", "TW"};
constexpr int kRegionCount = 5;

// The number keeps names unique as the regions repeat: 0 gives "HK 0001", 6 gives "JP 0007".
std::string proxyName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s %04d", kRegions[i % kRegionCount], i + 1);
    return name;
}

std::string proxyLine(int i) {
    const std::string name = proxyName(i);
    const std::string server =
        "198.51." + std::to_string(100 + i / 250 % 10) + "." + std::to_string(i % 250 + 1);
    char uuid[40];
    std::snprintf(uuid, sizeof uuid, "00000000-0000-4000-8000-%012d", i + 1);
    const std::string head = "  - {name: \"" + name + "\", server: " + server +
                             ", port: " + std::to_string(443 + i % 7) + ", ";
    // The same remainder picks the region, so a region holds a single kind: HK is all ss, JP all
    // vmess.
    switch (i % 5) {
    case 0:
        return head + "type: ss, cipher: aes-128-gcm, password: bench-" + std::to_string(i) +
               ", udp: true}\n";
    case 1:
        return head + "type: vmess, uuid: " + uuid +
               ", alterId: 0, cipher: auto, tls: true, servername: node.example.com}\n";
    case 2:
        return head + "type: trojan, password: bench-" + std::to_string(i) +
               ", sni: node.example.com, udp: true}\n";
    case 3:
        return head + "type: vless, uuid: " + uuid +
               ", flow: xtls-rprx-vision, tls: true, servername: node.example.com}\n";
    default:
        return head + "type: hysteria2, password: bench-" + std::to_string(i) +
               ", sni: node.example.com}\n";
    }
}

std::string nameList(const std::vector<std::string> &names) {
    std::string list = "[";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i)
            list += ", ";
        list += "\"" + names[i] + "\"";
    }
    return list + "]";
}

} // namespace

std::string generateProfile(int proxyCount, const std::string &selectorOfAll) {
    std::string text = "mode: rule\nmixed-port: 7890\nallow-lan: false\nlog-level: info\n";
    text += "proxies:\n";
    std::vector<std::string> all;
    std::vector<std::vector<std::string>> byRegion(kRegionCount);
    for (int i = 0; i < proxyCount; ++i) {
        text += proxyLine(i);
        all.push_back(proxyName(i));
        byRegion[static_cast<size_t>(i % kRegionCount)].push_back(all.back());
    }
    const std::string testUrl = "url: \"https://cp.example.com/generate_204\", interval: 300";
    std::vector<std::string> top = {"Auto"};
    // Kept apart from `text` because Proxy, written before the region groups, needs `top`
    // complete.
    std::string groups;
    for (int r = 0; r < kRegionCount; ++r) {
        const std::string region = kRegions[r];
        const auto &members = byRegion[static_cast<size_t>(r)];
        // With fewer than five proxies some regions are empty; they get neither groups nor an
        // entry in `top`, so Proxy names no missing group.
        if (members.empty())
            continue;
        top.push_back(region);
        std::vector<std::string> choice = {region + " auto"};
        choice.insert(choice.end(), members.begin(), members.end());
        groups +=
            "  - {name: \"" + region + "\", type: select, proxies: " + nameList(choice) + "}\n";
        groups += "  - {name: \"" + region + " auto\", type: url-test, " + testUrl +
                  ", proxies: " + nameList(members) + "}\n";
    }
    top.push_back("DIRECT");
    text += "proxy-groups:\n";
    // Without proxies this group and Auto list DIRECT instead of nothing.
    if (!selectorOfAll.empty())
        text += "  - {name: \"" + selectorOfAll + "\", type: select, proxies: " +
                (all.empty() ? std::string("[DIRECT]") : nameList(all)) + "}\n";
    text += "  - {name: Proxy, type: select, proxies: " + nameList(top) + "}\n";
    text += "  - {name: Auto, type: url-test, " + testUrl +
            ", proxies: " + (all.empty() ? std::string("[DIRECT]") : nameList(all)) + "}\n";
    text += groups;
    text += "rules:\n  - DOMAIN-SUFFIX,example.com,Proxy\n  - MATCH,Proxy\n";
    return text;
}

} // namespace tw::bench
