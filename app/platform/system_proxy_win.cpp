/*
 * Reads and writes the proxy values under the current user's Internet Settings registry key. apply
 * and restore open the key for writing, stop at the first value that fails, close the key and
 * notify running programs only on success; current and save open it just for reading. save keeps
 * the values as text under their registry names, and restore turns that map back into values.
 * Strings pass through toWide and toUtf8 at the registry's edge, since the settings hold UTF-8 and
 * the registry calls used here take UTF-16.
 */
#include "platform/system_proxy.h"

#include "platform/win_text.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include <windows.h>
#include <wininet.h>

namespace tw::platform {

namespace {

constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// The code comes in as an argument because registry functions return their error instead of
// setting GetLastError.
std::string codeText(const char *what, LONG code) {
    return std::string(what) + " failed (" + std::to_string(code) + ")";
}

// Asks the registry twice, first for type and size, then for the data. A value that is missing or
// not REG_SZ gives nullopt.
std::optional<std::wstring> readString(HKEY key, const wchar_t *name) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    // The size is in bytes, and stored text may lack its terminator, hence one spare element:
    // "corp" stored with a terminator reports 10 bytes and gets 6 elements.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(value.data()),
                         &size) != ERROR_SUCCESS)
        return std::nullopt;
    // Cuts the text at its first null, dropping the terminator and the spare: the 6 elements for
    // "corp" become 4.
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

// Data larger than a DWORD makes the query itself fail, so it gives nullopt just as a missing
// value or another type does.
std::optional<DWORD> readDword(HKEY key, const wchar_t *name) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        return std::nullopt;
    return value;
}

// Running programs re-read the setting when told; a refusal here leaves the
// stored setting for the next program that starts.
void notifyChange() {
    // The first call announces the change, the second makes WinINet read the settings from the
    // registry again.
    InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
    InternetSetOptionW(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0);
}

// The values the app writes, under their registry names and the names they
// are saved by.
constexpr wchar_t kEnableName[] = L"ProxyEnable";
constexpr wchar_t kServerName[] = L"ProxyServer";
constexpr wchar_t kOverrideName[] = L"ProxyOverride";
constexpr const char *kEnableKey = "ProxyEnable";
constexpr const char *kServerKey = "ProxyServer";
constexpr const char *kOverrideKey = "ProxyOverride";

LONG writeString(HKEY key, const wchar_t *name, const std::wstring &value) {
    // REG_SZ data is counted in bytes and includes the terminator, so "corp" is written as 10
    // bytes.
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// Holds no state of its own: each operation opens the key and closes it before returning, so
// changes made by other programs show up in the next read.
class InternetSettingsBackend : public SystemProxyBackend {
public:
    Result<> apply(const SystemProxySetting &setting) override {
        Result<HKEY> opened = openForWriting();
        if (!opened)
            return Failure{opened.error()};
        HKEY key = *opened;
        LONG rc = ERROR_SUCCESS;
        const DWORD enable = setting.enabled ? 1 : 0;
        rc = RegSetValueExW(key, kEnableName, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&enable),
                            sizeof(enable));
        // Switching off writes ProxyEnable alone; the stored server and bypass list stay in the
        // registry, and current() does not report them while the flag is 0.
        if (rc == ERROR_SUCCESS && setting.enabled) {
            rc = writeString(key, kServerName,
                             toWide(internetSettingsServer(setting.host, setting.port)));
            if (rc == ERROR_SUCCESS)
                rc =
                    writeString(key, kOverrideName, toWide(internetSettingsBypass(setting.bypass)));
        }
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS)
            return Failure{codeText("writing Internet Settings", rc)};
        notifyChange();
        return {};
    }

    Result<SystemProxySetting> current() override {
        HKEY key = nullptr;
        // A missing key is a failure here, whereas save() takes it to mean that nothing was set.
        const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key);
        if (opened != ERROR_SUCCESS)
            return Failure{codeText("reading Internet Settings", opened)};
        SystemProxySetting setting;
        if (const auto enable = readDword(key, kEnableName))
            setting.enabled = *enable != 0;
        if (setting.enabled) {
            if (const auto server = readString(key, kServerName)) {
                const std::string text = toUtf8(*server);
                // The last colon separates the port: "proxy.corp:3128" gives host "proxy.corp" and
                // port 3128. In "corp" there is none, so substr takes the whole text and the port
                // stays 0.
                const auto colon = text.rfind(':');
                setting.host = text.substr(0, colon);
                // A user's own server may be written in any form ("corp",
                // "http=corp:3128;https=..."): a port that is no number reads 0.
                if (colon != std::string::npos) {
                    const unsigned long port = std::strtoul(text.c_str() + colon + 1, nullptr, 10);
                    // A number beyond the port range reads as 0 too, instead of being cut to its
                    // low 16 bits.
                    setting.port = port <= 65535 ? static_cast<std::uint16_t>(port) : 0;
                }
            }
            if (const auto bypass = readString(key, kOverrideName))
                setting.bypass = splitInternetSettingsBypass(toUtf8(*bypass));
        }
        RegCloseKey(key);
        return setting;
    }

    // The three values apply() writes, as they are: ProxyEnable in decimal,
    // the server and the bypass list as text.
    Result<SavedSystemProxy> save() override {
        HKEY key = nullptr;
        const LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key);
        if (rc == ERROR_FILE_NOT_FOUND)
            return SavedSystemProxy{}; // nothing set at all
        if (rc != ERROR_SUCCESS)
            return Failure{codeText("reading Internet Settings", rc)};
        SavedSystemProxy saved;
        // A missing value gets no entry, which tells restore() to delete it. An empty string does
        // get one and is written back as empty, so the two cases stay apart.
        if (const auto enable = readDword(key, kEnableName))
            saved[kEnableKey] = std::to_string(*enable);
        if (const auto server = readString(key, kServerName))
            saved[kServerKey] = toUtf8(*server);
        if (const auto bypass = readString(key, kOverrideName))
            saved[kOverrideKey] = toUtf8(*bypass);
        RegCloseKey(key);
        return saved;
    }

    // A value that was missing is deleted again, so the user's settings read
    // exactly as before.
    Result<> restore(const SavedSystemProxy &saved) override {
        Result<HKEY> opened = openForWriting();
        if (!opened)
            return Failure{opened.error()};
        HKEY key = *opened;
        LONG rc = ERROR_SUCCESS;
        const auto enable = saved.find(kEnableKey);
        if (enable == saved.end()) {
            rc = deleteValue(key, kEnableName);
        } else {
            // The number goes back as it was saved, not reduced to 0 or 1; text that doesn't start
            // with a number gives 0, which is off.
            const DWORD value =
                static_cast<DWORD>(std::strtoul(enable->second.c_str(), nullptr, 10));
            rc = RegSetValueExW(key, kEnableName, 0, REG_DWORD,
                                reinterpret_cast<const BYTE *>(&value), sizeof(value));
        }
        // Pairs each saved name with its registry name. The check at the top of the loop keeps the
        // first error, including one from ProxyEnable above, from being overwritten by a later
        // success.
        for (const auto &[name, wideName] :
             {std::pair{kServerKey, kServerName}, std::pair{kOverrideKey, kOverrideName}}) {
            if (rc != ERROR_SUCCESS)
                break;
            const auto it = saved.find(name);
            rc = it == saved.end() ? deleteValue(key, wideName)
                                   : writeString(key, wideName, toWide(it->second));
        }
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS)
            return Failure{codeText("restoring Internet Settings", rc)};
        // Comes after all three values are in place, so that programs don't re-read a
        // half-restored setting because of it.
        notifyChange();
        return {};
    }

private:
    // The key, open for writing; the caller closes it.
    static Result<HKEY> openForWriting() {
        HKEY key = nullptr;
        // Creates the key when it is missing and otherwise opens the existing one with its values
        // untouched, so writing also works for a user who has no such key yet.
        const LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0,
                                        KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr);
        if (rc == ERROR_SUCCESS)
            return key;
        return Failure{codeText("opening Internet Settings", rc)};
    }

    static LONG deleteValue(HKEY key, const wchar_t *name) {
        const LONG rc = RegDeleteValueW(key, name);
        // A value that is already gone counts as deleted; otherwise restore() would stop at the
        // first value the user never had.
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    }
};

} // namespace

std::unique_ptr<SystemProxyBackend> makeInternetSettingsBackend() {
    return std::make_unique<InternetSettingsBackend>();
}

} // namespace tw::platform
