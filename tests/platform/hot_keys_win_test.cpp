#include "platform/hot_keys_win.h"

#include "hot_key_recorder.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace tw::platform;

namespace {

constexpr std::uint32_t kKeyF7 = 0x00070040;
constexpr std::uint32_t kKeyK = 0x0007000E;

} // namespace

TEST(WindowsHotKeys, APostedHotKeyMessageReachesTheHandlerWithTheRequestId) {
    WindowsHotKeyBackend backend;
    tw::test::HotKeyRecorder recorder;
    backend.setHandler([&](const std::string &id) { recorder.record(id); });
    const auto refused = backend.replaceAll({{"start", kKeyF7, kHotKeyControl | kHotKeyAlt},
                                             {"view", kKeyK, kHotKeyControl | kHotKeyShift}});
    ASSERT_TRUE(refused.empty()) << refused[0].reason;
    ASSERT_NE(backend.messageWindow(), nullptr);

    HWND window = static_cast<HWND>(backend.messageWindow());
    PostMessageW(window, WM_HOTKEY, backend.nativeId("view"), 0);
    PostMessageW(window, WM_HOTKEY, backend.nativeId("start"), 0);
    EXPECT_EQ(recorder.waitForPress(0), "view");
    EXPECT_EQ(recorder.waitForPress(1), "start");
}

TEST(WindowsHotKeys, ReplacingRemovesTheOldKeysAndReportsRefusals) {
    WindowsHotKeyBackend backend;
    tw::test::HotKeyRecorder recorder;
    backend.setHandler([&](const std::string &id) { recorder.record(id); });
    ASSERT_TRUE(backend.replaceAll({{"start", kKeyF7, kHotKeyControl}}).empty());
    const int old = backend.nativeId("start");
    ASSERT_NE(old, 0);

    const auto refused = backend.replaceAll({{"tun", kKeyK, kHotKeyControl | kHotKeyCapsLock},
                                             {"mode", 0x00000012u, kHotKeyAlt},
                                             {"view", kKeyK, kHotKeyAlt}});
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].id, "tun");
    EXPECT_EQ(refused[1].id, "mode");
    EXPECT_EQ(backend.nativeId("start"), 0);
    ASSERT_NE(backend.nativeId("view"), 0);

    // The old id now means nothing; the new one still arrives.
    HWND window = static_cast<HWND>(backend.messageWindow());
    PostMessageW(window, WM_HOTKEY, old, 0);
    PostMessageW(window, WM_HOTKEY, backend.nativeId("view"), 0);
    EXPECT_EQ(recorder.waitForPress(0), "view");
    EXPECT_EQ(recorder.count(), 1u);
}

TEST(WindowsHotKeys, AKeyAnotherProgramHoldsIsReported) {
    // This thread stands in for the other program.
    ASSERT_TRUE(RegisterHotKey(nullptr, 7, MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT, 0x76));
    WindowsHotKeyBackend backend;
    const auto refused = backend.replaceAll({{"start", kKeyF7, kHotKeyControl | kHotKeyShift}});
    UnregisterHotKey(nullptr, 7);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].id, "start");
    EXPECT_FALSE(refused[0].reason.empty());
}
