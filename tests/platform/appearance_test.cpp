// The system appearance reader of the platform layer. On Windows (under wine
// in the cross-build) it reads and watches scratch registry keys; elsewhere
// it reads nothing.

#include "platform/os_appearance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tw::platform {
namespace {

TEST(AppearanceTest, DwmColourIsAbgrAndBecomesOpaqueArgb) {
    EXPECT_EQ(argbFromDwmColor(0xFFD47800u), 0xFF0078D4u);
    EXPECT_EQ(argbFromDwmColor(0x00010203u), 0xFF030201u);
}

#ifdef _WIN32

// Each test has keys of its own: CTest runs the tests in parallel processes,
// which share one registry.
std::wstring scratchRoot() {
    const char *name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return L"Software\\TidewellTest\\Appearance\\" + std::wstring(name, name + std::strlen(name));
}

AppearanceKeys scratchKeys() {
    AppearanceKeys keys;
    keys.personalizeKey = scratchRoot() + L"\\Personalize";
    keys.dwmKey = scratchRoot() + L"\\DWM";
    keys.readAnimationSetting = false;
    return keys;
}

void setDword(const std::wstring &key, const wchar_t *name, DWORD value) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &handle, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(handle, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value),
                             sizeof(value)),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

struct ScratchKeys : ::testing::Test {
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, scratchRoot().c_str()); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, scratchRoot().c_str()); }
};

TEST_F(ScratchKeys, ReadsLightOrDarkAndTheAccent) {
    const AppearanceKeys keys = scratchKeys();
    EXPECT_EQ(readAppearance(keys), AppearanceReading{}); // nothing there yet
    setDword(keys.personalizeKey, L"AppsUseLightTheme", 0);
    setDword(keys.dwmKey, L"AccentColor", 0xFFD47800);
    AppearanceReading reading = readAppearance(keys);
    EXPECT_EQ(reading.darkMode, true);
    EXPECT_EQ(reading.accentColor, 0xFF0078D4u);
    setDword(keys.personalizeKey, L"AppsUseLightTheme", 1);
    EXPECT_EQ(readAppearance(keys).darkMode, false);
}

TEST_F(ScratchKeys, TheWatcherReportsAChange) {
    const AppearanceKeys keys = scratchKeys();
    setDword(keys.personalizeKey, L"AppsUseLightTheme", 1);
    std::mutex mutex;
    std::condition_variable changed;
    int changes = 0;
    AppearanceWatcher watcher(keys, [&] {
        std::lock_guard lock(mutex);
        ++changes;
        changed.notify_all();
    });
    ASSERT_TRUE(watcher.start()); // the DWM key is missing: only one key is watched
    setDword(keys.personalizeKey, L"AppsUseLightTheme", 0);
    std::unique_lock lock(mutex);
    // Waits for the system's notification, not for time to pass.
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return changes > 0; }));
    lock.unlock();
    watcher.stop();
}

TEST_F(ScratchKeys, NothingToWatchFails) {
    AppearanceWatcher watcher(scratchKeys(), [] {});
    EXPECT_FALSE(watcher.start());
}

#else

TEST(AppearanceTest, OtherSystemsReadAndWatchNothing) {
    EXPECT_EQ(readAppearance(), AppearanceReading{});
    AppearanceWatcher watcher(AppearanceKeys{}, [] {});
    EXPECT_FALSE(watcher.start());
}

#endif

} // namespace
} // namespace tw::platform
