#pragma once

// The operating system's appearance as the theme needs it: light or dark
// apps, the accent colour, and whether the user wants animations. Windows
// keeps these in the current user's registry; a watcher reports changes.
// Plain C++ without Qt, so the Windows reader is cross-built and tested under
// wine. Other systems read nothing here (their Qt layer asks the desktop).

#include "platform/result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tw::platform {

struct AppearanceReading {
    std::optional<bool> darkMode;             // apps use the dark theme
    std::optional<std::uint32_t> accentColor; // opaque 0xAARRGGBB
    std::optional<bool> animationsEnabled;    // false: the user asked for less motion

    bool operator==(const AppearanceReading &) const = default;
};

// Where the settings live, below HKEY_CURRENT_USER (tests point elsewhere).
struct AppearanceKeys {
    std::wstring personalizeKey =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    std::wstring lightThemeValue = L"AppsUseLightTheme"; // DWORD, 0 = dark
    std::wstring dwmKey = L"Software\\Microsoft\\Windows\\DWM";
    std::wstring accentValue = L"AccentColor"; // DWORD, 0xAABBGGRR
    bool readAnimationSetting = true;          // SPI_GETCLIENTAREAANIMATION
};

// The DWM's colour DWORD (0xAABBGGRR) as opaque 0xFFRRGGBB.
std::uint32_t argbFromDwmColor(std::uint32_t abgr);

// What the system holds now; a value that is missing or unreadable stays none.
AppearanceReading readAppearance(const AppearanceKeys &keys = {});

// Calls `onChange` (on its own thread) after any value under the two keys
// changed. Keys that don't exist are not watched. Off Windows start() fails
// and nothing is watched.
class AppearanceWatcher {
public:
    AppearanceWatcher(AppearanceKeys keys, std::function<void()> onChange);
    ~AppearanceWatcher();
    AppearanceWatcher(const AppearanceWatcher &) = delete;
    AppearanceWatcher &operator=(const AppearanceWatcher &) = delete;

    // Succeeds when at least one key is watched.
    Result<> start();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace tw::platform
