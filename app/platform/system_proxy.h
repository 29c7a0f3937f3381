#pragma once

// The current user's system proxy: set to one HTTP proxy with a bypass list,
// or cleared. Back ends: the Windows Internet Settings (registry + WinINet
// notification) and a recording one (tests, desktops without a setting).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tw::platform {

struct SystemProxySetting {
    bool enabled = false;
    std::string host;
    std::uint16_t port = 0;
    std::vector<std::string> bypass;
    bool operator==(const SystemProxySetting &) const = default;
};

class SystemProxyBackend {
public:
    virtual ~SystemProxyBackend() = default;
    // True when the setting was written; `error` tells why not.
    virtual bool apply(const SystemProxySetting &setting, std::string &error) = 0;
    // What the system holds now (none when it can't be read).
    virtual std::optional<SystemProxySetting> current() = 0;
};

// Keeps the last setting in memory; the history shows every call.
class RecordingProxyBackend : public SystemProxyBackend {
public:
    bool apply(const SystemProxySetting &setting, std::string &error) override;
    std::optional<SystemProxySetting> current() override;
    std::vector<SystemProxySetting> history;
};

// "host:port" and the bypass list in the Internet Settings form (joined by ";").
std::string internetSettingsServer(const std::string &host, std::uint16_t port);
std::string internetSettingsBypass(const std::vector<std::string> &bypass);

#ifdef _WIN32
std::unique_ptr<SystemProxyBackend> makeInternetSettingsBackend();
#endif

} // namespace tw::platform
