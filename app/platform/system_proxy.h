#pragma once

// The current user's system proxy: set to one HTTP proxy with a bypass list,
// or cleared. Back ends: the Windows Internet Settings (registry + WinINet
// notification) and a recording one (tests, desktops without a setting).
// Before the app sets its own proxy it saves what the user had, in the back
// end's own terms, and puts exactly that back when it is done.

#include "platform/result.h"

#include <cstdint>
#include <map>
#include <memory>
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

// The user's proxy values as the system stores them, by the back end's own
// value names; a name that is missing had no value.
using SavedSystemProxy = std::map<std::string, std::string>;

class SystemProxyBackend {
public:
    virtual ~SystemProxyBackend() = default;
    // Writes the setting.
    virtual Result<> apply(const SystemProxySetting &setting) = 0;
    // What the system holds now; fails when it can't be read.
    virtual Result<SystemProxySetting> current() = 0;
    // Every value the app's own setting overwrites (fails when they can't be
    // read), and putting them back as they were. Names the back end does not
    // know are ignored: the saved values come back from a file.
    virtual Result<SavedSystemProxy> save() = 0;
    virtual Result<> restore(const SavedSystemProxy &saved) = 0;
};

// Keeps the last setting in memory; the history shows every call (a restore
// adds the setting it put back).
class RecordingProxyBackend : public SystemProxyBackend {
public:
    Result<> apply(const SystemProxySetting &setting) override;
    Result<SystemProxySetting> current() override;
    Result<SavedSystemProxy> save() override;
    Result<> restore(const SavedSystemProxy &saved) override;
    std::vector<SystemProxySetting> history;
};

// "host:port" and the bypass list in the Internet Settings form (joined by ";").
std::string internetSettingsServer(const std::string &host, std::uint16_t port);
std::string internetSettingsBypass(const std::vector<std::string> &bypass);
// The bypass text split at ";" (empty entries dropped).
std::vector<std::string> splitInternetSettingsBypass(const std::string &text);

#ifdef _WIN32
std::unique_ptr<SystemProxyBackend> makeInternetSettingsBackend();
#endif

} // namespace tw::platform
