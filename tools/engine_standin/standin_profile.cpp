/*
 * Turns a configuration text into a Profile, or throws with the first problem found. Parsing runs
 * in a fixed order: proxies, then groups, then the members of the groups, then providers. One set
 * of names is shared by proxies and groups, so it both catches duplicates across the two lists and
 * later tells whether a member exists. Values are read through the merge-aware helpers, so an
 * entry may take its settings from a merged base. Validation is the same parse with the result
 * thrown away.
 */
#include "standin_profile.h"

#include "controller/yaml_merge_keys.h"
#include "standin_yaml_keys.h"

#include <yaml-cpp/yaml.h>

#include <cctype>
#include <map>
#include <stdexcept>
#include <unordered_set>

namespace standin {
namespace {

std::string proxyTypeName(const std::string &configType) {
    static const std::map<std::string, std::string> names = {
        {"ss", "Shadowsocks"},      {"ssr", "ShadowsocksR"}, {"vmess", "Vmess"},
        {"vless", "Vless"},         {"trojan", "Trojan"},    {"socks5", "Socks5"},
        {"http", "Http"},           {"snell", "Snell"},      {"hysteria", "Hysteria"},
        {"hysteria2", "Hysteria2"}, {"tuic", "Tuic"},        {"wireguard", "WireGuard"},
        {"direct", "Direct"},       {"reject", "Reject"},
    };
    const auto it = names.find(configType);
    if (it != names.end())
        return it->second;
    // A type not in the table is still accepted and shown with a capital first letter, so "ssh"
    // becomes "Ssh". The cast matters because toupper is undefined for negative char values.
    std::string name = configType;
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

std::string groupTypeName(const std::string &configType) {
    static const std::map<std::string, std::string> names = {
        {"select", "Selector"},          {"url-test", "URLTest"}, {"fallback", "Fallback"},
        {"load-balance", "LoadBalance"}, {"relay", "Relay"},
    };
    const auto it = names.find(configType);
    // Empty means unknown, and unlike for proxies, parseProfile refuses the group then.
    return it == names.end() ? std::string() : it->second;
}

// A value as the engine reads it: merge keys ("<<: *base") resolved, the
// entry's own keys winning (the app's own resolution).
YAML::Node value(const YAML::Node &node, const char *key) {
    return tw::mergedValue(node, key);
}

std::string text(const YAML::Node &node, const char *key) {
    const auto found = value(node, key);
    // A null, a list or a map reads like an absent key, so "name: []" is reported as a missing
    // name.
    if (!found || !found.IsScalar())
        return {};
    return found.as<std::string>();
}

std::string vehicleName(const std::string &configType) {
    if (configType == "http")
        return "HTTP";
    if (configType == "inline")
        return "Inline";
    // Also the answer for a missing or unknown type, which is not an error here.
    return "File";
}

void readProviders(const YAML::Node &root, const char *key, const char *type, Profile &profile) {
    const auto node = value(root, key);
    if (!node || node.IsNull())
        return;
    if (!node.IsMap())
        throw std::runtime_error(std::string(key) + ": must be a map");
    for (const auto &item : tw::mergedEntries(node)) {
        ProviderEntry p;
        p.name = item.first.as<std::string>();
        p.type = type;
        p.vehicle = vehicleName(text(item.second, "type"));
        p.path = text(item.second, "path");
        // A provider "p1" without a path gets "./providers/p1.yaml", whatever its vehicle.
        if (p.path.empty())
            p.path = "./providers/" + p.name + ".yaml";
        const auto payload = value(item.second, "payload");
        // Only entries written into the configuration itself are counted; a provider without a
        // payload list shows 0.
        p.count = payload && payload.IsSequence() ? static_cast<int>(payload.size()) : 0;
        profile.providers.push_back(std::move(p));
    }
}

} // namespace

// Null for an unknown name. The index holds positions rather than pointers, so it stays right when
// the Profile is copied; the pointer given out lasts only until the groups vector changes or the
// Profile goes away.
const GroupEntry *Profile::group(const std::string &name) const {
    const auto it = groupIndex.find(name);
    return it == groupIndex.end() ? nullptr : &groups[it->second];
}

const ProxyEntry *Profile::proxy(const std::string &name) const {
    const auto it = proxyIndex.find(name);
    return it == proxyIndex.end() ? nullptr : &proxies[it->second];
}

Profile parseProfile(const std::string &yamlText) {
    YAML::Node root;
    try {
        root = YAML::Load(yamlText);
    } catch (const YAML::Exception &e) {
        throw std::runtime_error(std::string("yaml: ") + e.what());
    }
    Profile profile;
    // An empty text is valid and gives the defaults: mode "rule" and no entries.
    if (!root || root.IsNull())
        return profile;
    if (!root.IsMap())
        throw std::runtime_error("yaml: configuration must be a map");
    if (const std::string repeated = repeatedKeyError(root); !repeated.empty())
        throw std::runtime_error(repeated);

    // Conversions such as as<std::string>() throw YAML exceptions on a value of the wrong kind.
    // The catch below turns these into the "yaml: " form, while the plain runtime errors thrown
    // here pass through with their own wording.
    try {
        if (const auto mode = text(root, "mode"); !mode.empty())
            profile.mode = mode;

        // GLOBAL is the group the engine adds when the configuration has
        // none of its own: no proxy may take the name, a group may.
        std::unordered_set<std::string> names = {"DIRECT", "REJECT", "GLOBAL"};
        if (const auto proxies = value(root, "proxies"); proxies && !proxies.IsNull()) {
            if (!proxies.IsSequence())
                throw std::runtime_error("proxies: must be a list");
            int index = 0;
            for (const auto &item : proxies) {
                ProxyEntry p;
                p.name = text(item, "name");
                const auto type = text(item, "type");
                if (p.name.empty())
                    throw std::runtime_error("proxy " + std::to_string(index) + ": missing name");
                if (type.empty())
                    throw std::runtime_error("proxy " + std::to_string(index) + ": missing type");
                // The insert fails when the name is taken, by an earlier proxy or by a reserved
                // one: a proxy called "DIRECT" is refused as a duplicate.
                if (!names.insert(p.name).second)
                    throw std::runtime_error("proxy " + p.name + " is the duplicate name");
                p.type = proxyTypeName(type);
                // The size before the push is the position the entry is about to get. This must
                // come before the move below, which may leave the name empty.
                profile.proxyIndex.emplace(p.name, profile.proxies.size());
                profile.proxies.push_back(std::move(p));
                ++index;
            }
        }

        // From here GLOBAL counts as known only if a group brings it in. DIRECT and REJECT stay in
        // the set, so groups cannot take them but may list them as members.
        names.erase("GLOBAL");
        if (const auto groups = value(root, "proxy-groups"); groups && !groups.IsNull()) {
            if (!groups.IsSequence())
                throw std::runtime_error("proxy-groups: must be a list");
            int index = 0;
            for (const auto &item : groups) {
                GroupEntry g;
                g.name = text(item, "name");
                if (g.name.empty())
                    throw std::runtime_error("proxy group " + std::to_string(index) +
                                             ": missing name");
                g.type = groupTypeName(text(item, "type"));
                if (g.type.empty())
                    throw std::runtime_error("proxy group " + g.name + ": unsupported type '" +
                                             text(item, "type") + "'");
                if (!names.insert(g.name).second)
                    throw std::runtime_error("proxy group " + g.name + " is the duplicate name");
                // Members are only collected here, as a group may list one that is defined further
                // down; they are checked once all names are known. A missing or non-list value
                // leaves the group without members.
                if (const auto members = value(item, "proxies"); members && members.IsSequence())
                    for (const auto &m : members)
                        g.members.push_back(m.as<std::string>());
                const auto hidden = value(item, "hidden");
                // A value that is not a boolean counts as false instead of throwing.
                g.hidden = hidden && hidden.as<bool>(false);
                g.icon = text(item, "icon");
                g.testUrl = text(item, "url");
                profile.groupIndex.emplace(g.name, profile.groups.size());
                profile.groups.push_back(std::move(g));
                ++index;
            }
        }
        // Every member must name a proxy, a group or a built-in (GLOBAL only
        // when the configuration has that group: the engine's own comes
        // after the configuration's groups are read).
        for (const auto &g : profile.groups)
            for (const auto &m : g.members)
                if (!names.count(m))
                    throw std::runtime_error("proxy group[" + g.name + "]: '" + m + "' not found");

        readProviders(root, "proxy-providers", "Proxy", profile);
        readProviders(root, "rule-providers", "Rule", profile);
    } catch (const YAML::Exception &e) {
        throw std::runtime_error(std::string("yaml: ") + e.what());
    }
    return profile;
}

std::string validateProfile(const std::string &yamlText) {
    try {
        // Runs the full parse, so a text accepted here is one parseProfile accepts too.
        parseProfile(yamlText);
        return {};
    } catch (const std::exception &e) {
        return e.what();
    }
}

} // namespace standin
