#include "platform/system_proxy.h"

#include "platform/win_text.h"

#include <windows.h>
#include <wininet.h>

namespace tw::platform {

namespace {

constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

std::string codeText(const char *what, LONG code) {
    return std::string(what) + " failed (" + std::to_string(code) + ")";
}

std::optional<std::wstring> readString(HKEY key, const wchar_t *name) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(value.data()),
                         &size) != ERROR_SUCCESS)
        return std::nullopt;
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

LONG writeString(HKEY key, const wchar_t *name, const std::wstring &value) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

class InternetSettingsBackend : public SystemProxyBackend {
public:
    bool apply(const SystemProxySetting &setting, std::string &error) override {
        HKEY key = nullptr;
        LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0,
                                  KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr);
        if (rc != ERROR_SUCCESS) {
            error = codeText("opening Internet Settings", rc);
            return false;
        }
        const DWORD enable = setting.enabled ? 1 : 0;
        rc = RegSetValueExW(key, L"ProxyEnable", 0, REG_DWORD,
                            reinterpret_cast<const BYTE *>(&enable), sizeof(enable));
        if (rc == ERROR_SUCCESS && setting.enabled) {
            rc = writeString(key, L"ProxyServer",
                             toWide(internetSettingsServer(setting.host, setting.port)));
            if (rc == ERROR_SUCCESS)
                rc = writeString(key, L"ProxyOverride",
                                 toWide(internetSettingsBypass(setting.bypass)));
        }
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS) {
            error = codeText("writing Internet Settings", rc);
            return false;
        }
        // Running programs re-read the setting when told; a refusal here
        // leaves the stored setting for the next program that starts.
        InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
        InternetSetOptionW(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0);
        return true;
    }

    std::optional<SystemProxySetting> current() override {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return std::nullopt;
        SystemProxySetting setting;
        DWORD enable = 0;
        DWORD size = sizeof(enable);
        DWORD type = 0;
        if (RegQueryValueExW(key, L"ProxyEnable", nullptr, &type, reinterpret_cast<BYTE *>(&enable),
                             &size) == ERROR_SUCCESS &&
            type == REG_DWORD)
            setting.enabled = enable != 0;
        if (setting.enabled) {
            if (const auto server = readString(key, L"ProxyServer")) {
                const std::string text = toUtf8(*server);
                const auto colon = text.rfind(':');
                setting.host = text.substr(0, colon);
                if (colon != std::string::npos)
                    setting.port = static_cast<std::uint16_t>(std::stoul(text.substr(colon + 1)));
            }
            if (const auto bypass = readString(key, L"ProxyOverride")) {
                const std::string text = toUtf8(*bypass);
                std::size_t start = 0;
                while (start <= text.size() && !text.empty()) {
                    const auto end = text.find(';', start);
                    setting.bypass.push_back(text.substr(start, end - start));
                    if (end == std::string::npos)
                        break;
                    start = end + 1;
                }
            }
        }
        RegCloseKey(key);
        return setting;
    }
};

} // namespace

std::unique_ptr<SystemProxyBackend> makeInternetSettingsBackend() {
    return std::make_unique<InternetSettingsBackend>();
}

} // namespace tw::platform
