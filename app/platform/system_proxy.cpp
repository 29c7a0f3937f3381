#include "platform/system_proxy.h"

namespace tw::platform {

bool RecordingProxyBackend::apply(const SystemProxySetting &setting, std::string &) {
    history.push_back(setting);
    return true;
}

std::optional<SystemProxySetting> RecordingProxyBackend::current() {
    if (history.empty())
        return SystemProxySetting{};
    return history.back();
}

std::string internetSettingsServer(const std::string &host, std::uint16_t port) {
    return host + ":" + std::to_string(port);
}

std::string internetSettingsBypass(const std::vector<std::string> &bypass) {
    std::string out;
    for (const auto &entry : bypass) {
        if (entry.empty())
            continue;
        if (!out.empty())
            out += ';';
        out += entry;
    }
    return out;
}

} // namespace tw::platform
