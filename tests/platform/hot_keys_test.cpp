#include "platform/hot_keys.h"

#include <gtest/gtest.h>

using namespace tw::platform;

namespace {

constexpr std::uint32_t hid(std::uint32_t usage) {
    return 0x00070000u | usage;
}

} // namespace

TEST(HotKeyTable, MapsTheKeysOfTheKeyLabelsToVirtualKeysAndKeysyms) {
    struct Case {
        std::uint32_t key;
        unsigned virtualKey;
        unsigned keysym;
    };
    const Case cases[] = {
        {hid(0x04), 'A', 'a'},     {hid(0x1D), 'Z', 'z'},     {hid(0x1E), '1', '1'},
        {hid(0x27), '0', '0'},     {hid(0x3A), 0x70, 0xFFBE}, {hid(0x45), 0x7B, 0xFFC9},
        {hid(0x28), 0x0D, 0xFF0D}, {hid(0x29), 0x1B, 0xFF1B}, {hid(0x2A), 0x08, 0xFF08},
        {hid(0x2B), 0x09, 0xFF09}, {hid(0x2C), 0x20, 0x20},   {hid(0x2D), 0xBD, '-'},
        {hid(0x2E), 0xBB, '='},    {hid(0x2F), 0xDB, '['},    {hid(0x30), 0xDD, ']'},
        {hid(0x31), 0xDC, '\\'},   {hid(0x33), 0xBA, ';'},    {hid(0x34), 0xDE, '\''},
        {hid(0x35), 0xC0, '`'},    {hid(0x36), 0xBC, ','},    {hid(0x37), 0xBE, '.'},
        {hid(0x38), 0xBF, '/'},    {hid(0x39), 0x14, 0xFFE5}, {hid(0x4A), 0x24, 0xFF50},
        {hid(0x4B), 0x21, 0xFF55}, {hid(0x4C), 0x2E, 0xFFFF}, {hid(0x4D), 0x23, 0xFF57},
        {hid(0x4E), 0x22, 0xFF56}, {hid(0x4F), 0x27, 0xFF53}, {hid(0x50), 0x25, 0xFF51},
        {hid(0x51), 0x28, 0xFF54}, {hid(0x52), 0x26, 0xFF52}, {hid(0xE0), 0xA2, 0xFFE3},
        {hid(0xE3), 0x5B, 0xFFEB}, {hid(0xE7), 0x5C, 0xFFEC}, {hid(0x62), 0x60, 0xFFB0},
        {hid(0x73), 0x87, 0xFFD5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(hidToVirtualKey(c.key), c.virtualKey);
        EXPECT_EQ(hidToX11Keysym(c.key), c.keysym);
    }
}

TEST(HotKeyTable, EveryLetterAndDigitFollowsItsNeighbour) {
    for (unsigned i = 0; i < 26; ++i)
        EXPECT_EQ(hidToVirtualKey(hid(0x04 + i)), 'A' + i);
    for (unsigned i = 0; i < 9; ++i)
        EXPECT_EQ(hidToVirtualKey(hid(0x1E + i)), '1' + i);
    for (unsigned i = 0; i < 12; ++i)
        EXPECT_EQ(hidToVirtualKey(hid(0x3A + i)), 0x70 + i);
}

TEST(HotKeyTable, KeysWithoutACodeHaveNone) {
    // fn (its own page), another page's usage, an unused keyboard usage.
    for (std::uint32_t key : {0x00000012u, 0x000C00E2u, hid(0x32), hid(0xFF), 0u}) {
        EXPECT_EQ(hidToVirtualKey(key), std::nullopt) << key;
        EXPECT_EQ(hidToX11Keysym(key), std::nullopt) << key;
    }
}

TEST(HotKeyRequest, ProblemsAreNamed) {
    struct Case {
        HotKeyRequest request;
        std::optional<std::string> problem;
    };
    const Case cases[] = {
        {{"a", hid(0x04), kHotKeyControl}, std::nullopt},
        {{"b", hid(0x04), kHotKeyAlt | kHotKeyShift | kHotKeyMeta}, std::nullopt},
        {{"c", hid(0x04), 0}, "a hot key needs a modifier"},
        {{"d", hid(0x04), kHotKeyControl | kHotKeyCapsLock},
         "caps lock can't be a hot-key modifier"},
        {{"e", hid(0x04), kHotKeyFn}, "fn can't be a hot-key modifier"},
        {{"f", 0x00000012u, kHotKeyControl}, "key 0x00000012 has no key code on this system"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(hotKeyRequestProblem(c.request, hidToVirtualKey), c.problem) << c.request.id;
        EXPECT_EQ(hotKeyRequestProblem(c.request, hidToX11Keysym), c.problem) << c.request.id;
    }
}

TEST(HotKeyRequest, AnUnsupportedDesktopRefusesEveryKeyWithItsReason) {
    UnsupportedHotKeyBackend backend;
    EXPECT_EQ(backend.unsupportedReason(), "global hot keys are not supported on this desktop");
    const auto refused = backend.replaceAll({{"a", hid(0x04), kHotKeyControl}});
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0],
              (HotKeyRefusal{"a", "global hot keys are not supported on this desktop"}));
}
