#pragma once

// What the stand-in takes from a configuration text: its proxies, proxy groups
// and providers, as an engine would show them.

#include <string>
#include <unordered_map>
#include <vector>

namespace standin {

struct ProxyEntry {
    std::string name;
    std::string type; // the engine's type name ("Shadowsocks", "Vmess", ...)
};

struct GroupEntry {
    std::string name;
    std::string type; // "Selector", "URLTest", "Fallback", "LoadBalance" or "Relay"
    std::vector<std::string> members;
    bool hidden = false;
    std::string icon;
    std::string testUrl;
};

struct ProviderEntry {
    std::string name;
    std::string type;    // "Proxy" or "Rule"
    std::string vehicle; // "HTTP", "File" or "Inline"
    std::string path;
    int count = 0;
};

struct Profile {
    std::string mode = "rule";
    std::vector<ProxyEntry> proxies;
    std::vector<GroupEntry> groups;
    std::vector<ProviderEntry> providers;

    // Constant-time look-ups by name (built by parseProfile).
    const GroupEntry *group(const std::string &name) const;
    const ProxyEntry *proxy(const std::string &name) const;

    std::unordered_map<std::string, std::size_t> groupIndex;
    std::unordered_map<std::string, std::size_t> proxyIndex;
};

// Reads a configuration text; throws std::runtime_error with an engine-like
// message when the text is not a valid configuration.
Profile parseProfile(const std::string &yamlText);

// "" when the text is a valid configuration, else the error text.
std::string validateProfile(const std::string &yamlText);

} // namespace standin
