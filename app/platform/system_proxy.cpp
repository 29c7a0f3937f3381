/*
 * Keeps proxy settings in memory and converts server and bypass list to their Internet Settings
 * text. The last entry of history is the current setting: apply and restore append to it, current
 * and save read it. A saved setting is a map of strings, so restore has to parse back what save
 * wrote.
 */
#include "platform/system_proxy.h"

#include <cstdlib>

namespace tw::platform {

Result<> RecordingProxyBackend::apply(const SystemProxySetting &setting) {
    history.push_back(setting);
    return {};
}

Result<SystemProxySetting> RecordingProxyBackend::current() {
    if (history.empty())
        return SystemProxySetting{};
    return history.back();
}

// The recording back end saves its setting under these names.
namespace {
constexpr const char *kEnabled = "enabled";
constexpr const char *kHost = "host";
constexpr const char *kPort = "port";
constexpr const char *kBypass = "bypass";
} // namespace

Result<SavedSystemProxy> RecordingProxyBackend::save() {
    const Result<SystemProxySetting> now = current();
    if (!now)
        return Failure{now.error()};
    return SavedSystemProxy{{kEnabled, now->enabled ? "1" : "0"},
                            {kHost, now->host},
                            {kPort, std::to_string(now->port)},
                            {kBypass, internetSettingsBypass(now->bypass)}};
}

Result<> RecordingProxyBackend::restore(const SavedSystemProxy &saved) {
    // A missing name reads as empty text, which ends up as disabled, no host, port 0 or no bypass
    // entries.
    const auto value = [&saved](const char *name) {
        const auto it = saved.find(name);
        return it == saved.end() ? std::string() : it->second;
    };
    SystemProxySetting setting;
    setting.enabled = value(kEnabled) == "1";
    setting.host = value(kHost);
    const unsigned long port = std::strtoul(value(kPort).c_str(), nullptr, 10);
    // A larger number becomes 0 instead of wrapping: a plain cast would turn 70000 into 4464.
    setting.port = port <= 65535 ? static_cast<std::uint16_t>(port) : 0;
    setting.bypass = splitInternetSettingsBypass(value(kBypass));
    history.push_back(setting);
    return {};
}

std::vector<std::string> splitInternetSettingsBypass(const std::string &text) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    // After a trailing ";" start equals the size, which substr still accepts: "a;" yields "a" and
    // an empty rest that is dropped.
    while (start <= text.size()) {
        const std::size_t end = text.find(';', start);
        std::string entry = text.substr(start, end == std::string::npos ? end : end - start);
        if (!entry.empty())
            entries.push_back(std::move(entry));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return entries;
}

std::string internetSettingsServer(const std::string &host, std::uint16_t port) {
    return host + ":" + std::to_string(port);
}

std::string internetSettingsBypass(const std::vector<std::string> &bypass) {
    std::string out;
    for (const auto &entry : bypass) {
        // Skipped before the separator is added, so {"a", "", "b"} gives "a;b" and not "a;;b".
        if (entry.empty())
            continue;
        if (!out.empty())
            out += ';';
        out += entry;
    }
    return out;
}

} // namespace tw::platform
