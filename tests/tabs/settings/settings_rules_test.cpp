// The settings pages' rules without a window: number and address checks,
// the map rebuilt from a list, key labels and binding texts, the native key
// tables, the log access code.

#include "hid_keys.h"
#include "platform/hot_keys.h"
#include "tabs/settings/access_code.h"
#include "tabs/settings/general_items.h"
#include "tabs/settings/key_labels.h"
#include "tabs/settings/setting_rows.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cstdint>
#include <stdexcept>

namespace tw {
namespace {

using test::kb;

// Calls the helpers behind the settings pages directly, mostly with tables of inputs and expected
// results. The port, interval and URL checks return the accepted value or throw an exception that
// carries the text of the notice; failureOf runs such a call and gives back that text, or none if
// nothing was thrown, so one comparison shows both that a check failed and with which words. The
// key tests compare native codes with HID usages made by kb and then go through the usages in the
// reverse direction. The tests share no objects, but the access code test changes an environment
// variable of the whole process and has to remove it again.
template <class Fn> std::optional<QString> failureOf(Fn fn) {
    try {
        fn();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

// The whole text must be a number: "80 " is refused rather than read as 80 up to the blank, and
// one more than INT64_MAX gives none instead of wrapping round.
TEST(SettingRules, WholeNumbersTakeAnOptionalSignAndAsciiDigitsWithin64Bits) {
    const struct {
        const char *text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"7890", 7890},
        {"+42", 42},
        {"-5", -5},
        {"0007", 7},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt}, // beyond 64 bits
        {"", std::nullopt},
        {" 80", std::nullopt},
        {"80 ", std::nullopt},
        {"0x50", std::nullopt},
        {"1e3", std::nullopt},
        {"abc", std::nullopt},
        {"+", std::nullopt},
        {"٣٤", std::nullopt},   // digits of another script
        {"１２", std::nullopt}, // full-width digits
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseSettingInteger(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(SettingRules, PortKeepAliveAndUrlChecksFailWithTheRowsOwnText) {
    const struct {
        const char *text;
        std::optional<std::int64_t> port;
    } ports[] = {{"1023", std::nullopt},  {"1024", 1024},        {"49151", 49151},
                 {"49152", std::nullopt}, {"abc", std::nullopt}, {"+2000", 2000},
                 {"-1", std::nullopt}};
    // A leading plus is accepted, so "+2000" gives 2000. "-1" is a whole number but out of range,
    // and it fails with the same text as "abc", which is no number at all.
    for (const auto &c : ports) {
        const QString text = QString::fromUtf8(c.text);
        if (c.port)
            EXPECT_EQ(checkedPort(text), *c.port) << c.text;
        else
            EXPECT_EQ(failureOf([&] { checkedPort(text); }), QString("Invalid port")) << c.text;
    }
    // Zero and negative numbers parse but are refused, with the same text as input that does not
    // parse.
    for (const char *bad : {"0", "-5", "x", ""})
        EXPECT_EQ(failureOf([&] { checkedKeepAliveInterval(QString::fromUtf8(bad)); }),
                  QString("Invalid keepAliveInterval"))
            << bad;
    EXPECT_EQ(checkedKeepAliveInterval("1"), 1);
    // Only the start of the text counts: a host as short as "a" is enough after the scheme.
    for (const char *good : {"http://a", "https://b/c", "ftp://files"})
        EXPECT_EQ(checkedTestUrl(QString::fromUtf8(good)), QString::fromUtf8(good));
    // The scheme must be the very first thing in the text and in lower case, so even one leading
    // blank makes a good address fail.
    for (const char *bad : {"HTTPS://b", "Http://a", "www.example.com", " https://a", ""})
        EXPECT_EQ(failureOf([&] { checkedTestUrl(QString::fromUtf8(bad)); }),
                  QString("Invalid url"))
            << bad;
}

// The second "a" replaces 1 by 3 in the first position, and the second "b" replaces 2 by 5 in the
// next, so five entries become three: a 3, b 5, c 4.
TEST(SettingRules, AMapFromAListKeepsTheFirstPlaceAndTheLastValueOfAKey) {
    const OrderedMap<QString, QString> map =
        mapFromEntries({{"a", "1"}, {"b", "2"}, {"a", "3"}, {"c", "4"}, {"b", "5"}});
    EXPECT_EQ(entriesOf(map),
              (QList<std::pair<QString, QString>>{{"a", "3"}, {"b", "5"}, {"c", "4"}}));
    EXPECT_TRUE(entriesOf(mapFromEntries({})).isEmpty());
}

TEST(SettingRules, KeyLabelsAndBindingTexts) {
    EXPECT_EQ(keyLabel(kb(0x04)), "A");
    // The HID digits run from 1 to 9 and then 0, so the last of them, 0x27, is labelled 0.
    EXPECT_EQ(keyLabel(kb(0x27)), "0");
    EXPECT_EQ(keyLabel(kb(0x45)), "F12");
    // This key is labelled with its shifted character, the double quote, and not with the
    // apostrophe.
    EXPECT_EQ(keyLabel(kb(0x34)), "\"");
    EXPECT_EQ(keyLabel(kb(0x4F)), QString::fromUtf8("→"));
    EXPECT_EQ(keyLabel(kb(0xE7)), "WIN");
    EXPECT_EQ(keyLabel(kb(0x68)), "Unknown"); // F13: a key, but not in the table
    EXPECT_EQ(keyLabel(std::nullopt), "Unknown");

    // A new action has no key, which gives a text of its own rather than an empty one.
    HotKeyAction action;
    EXPECT_EQ(hotKeyText(action), "No HotKey");
    action.key = kb(0x0E);
    EXPECT_EQ(hotKeyText(action), "K");
    action.modifiers =
        OrderedSet<KeyboardModifier>{KeyboardModifier::control, KeyboardModifier::shift};
    // Modifiers are separated by a blank, and a plus comes only before the key.
    EXPECT_EQ(hotKeyText(action), "CTRL SHIFT+K");
    action.key = kb(0x68);
    // A key without a label does not hide the modifiers; only its own part reads Unknown.
    EXPECT_EQ(hotKeyText(action), "CTRL SHIFT+Unknown");
}

TEST(SettingRules, NativeKeyCodesGiveTheirHidUsages) {
    const struct {
        unsigned code;
        std::optional<std::uint32_t> hid;
    } windows[] = {{'K', kb(0x0E)},  {'0', kb(0x27)},  {0x0D, kb(0x28)}, // main enter, not keypad
                   {0x11, kb(0xE0)}, {0x10, kb(0xE1)}, {0x12, kb(0xE2)}, // generic modifiers: left
                   {0xA3, kb(0xE4)}, {0x5B, kb(0xE3)}, {0x70, kb(0x3A)}, {0x07, std::nullopt},
                   {0, std::nullopt}};
    // Windows gives both Enter keys the same virtual key code, so 0x0D can only stand for the main
    // one.
    for (const auto &c : windows)
        EXPECT_EQ(platform::virtualKeyToHid(c.code), c.hid) << std::hex << c.code;
    const struct {
        unsigned code;
        std::optional<std::uint32_t> hid;
    } x11[] = {{'k', kb(0x0E)},    {'K', kb(0x0E)},    {'!', kb(0x1E)},       {'<', kb(0x36)},
               {0xFFE3, kb(0xE0)}, {0xFFE1, kb(0xE1)}, {0xFF0D, kb(0x28)},    {0xFF8D, kb(0x58)},
               {0xFE20, kb(0x2B)}, {0xFFBE, kb(0x3A)}, {0x1234, std::nullopt}};
    // A keysym names the character, so 'k' and 'K' lead to one key and '!' to the key of the digit
    // 1. The two Enter keys have keysyms of their own and stay apart.
    for (const auto &c : x11)
        EXPECT_EQ(platform::x11KeysymToHid(c.code), c.hid) << std::hex << c.code;
    // X11 key codes (evdev numbering) name the key whatever the layout.
    const struct {
        unsigned code;
        std::optional<std::uint32_t> hid;
    } keycodes[] = {{38, kb(0x04)},  {45, kb(0x0E)}, {19, kb(0x27)},    {36, kb(0x28)},
                    {104, kb(0x58)}, {37, kb(0xE0)}, {62, kb(0xE5)},    {133, kb(0xE3)},
                    {67, kb(0x3A)},  {96, kb(0x45)}, {0, std::nullopt}, {255, std::nullopt}};
    // An X11 key code is the evdev code plus 8: the A key is 30 in evdev, hence 38 here.
    for (const auto &c : keycodes)
        EXPECT_EQ(platform::x11KeycodeToHid(c.code), c.hid) << c.code;
    for (std::uint32_t usage = 0x04; usage <= 0xE7; ++usage) {
        const std::uint32_t hid = std::uint32_t(kb(usage));
        // A usage without a key code is skipped; one that has a code must come back from it
        // unchanged.
        if (const std::optional<unsigned> code = platform::hidToX11Keycode(hid)) {
            EXPECT_EQ(platform::x11KeycodeToHid(*code), hid) << std::hex << usage;
        }
    }
    // Every key of the forward tables comes back as itself.
    for (std::uint32_t usage = 0x04; usage <= 0xE7; ++usage) {
        const std::uint32_t hid = std::uint32_t(kb(usage));
        const std::optional<unsigned> sym = platform::hidToX11Keysym(hid);
        // For 0x64 the way back would end at 0x36, the usage that the table above gives for '<',
        // so it cannot return to itself.
        if (sym && usage != 0x64) { // the ISO key's '<' reads as the comma key's shifted form
            EXPECT_EQ(platform::x11KeysymToHid(*sym), hid) << std::hex << usage;
        }
    }
}

TEST(SettingRules, TheAccessCodeMatchesOnlyExactlyAsTyped) {
    const QString code = logAccessCode();
    // With an empty code the altered forms below would prove nothing, so the test stops here.
    ASSERT_FALSE(code.isEmpty());
    EXPECT_TRUE(verifyLogAccessCode(code));
    // Both the upper-case and the lower-case form must be refused, which can hold only if the
    // built-in code mixes the two.
    for (const QString &wrong : {code.toUpper(), code.toLower(), QLatin1Char(' ') + code,
                                 code + QLatin1Char(' '), code.left(code.size() - 1), QString()})
        EXPECT_FALSE(verifyLogAccessCode(wrong)) << wrong.toStdString();
    // The variable is read at each check and not kept from the first one: the new code works at
    // once and the former one stops working.
    qputenv("TIDEWELL_LOG_ACCESS_CODE", "other-code");
    EXPECT_TRUE(verifyLogAccessCode("other-code"));
    EXPECT_FALSE(verifyLogAccessCode(code));
    // Removed so that later tests in this process get the built-in code again.
    qunsetenv("TIDEWELL_LOG_ACCESS_CODE");
}

TEST(SettingRules, AControllerSecretIs128RandomBitsInHex) {
    const QString a = newControllerSecret();
    const QString b = newControllerSecret();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(a).hasMatch()) << a.toStdString();
    // With 128 random bits two equal results are practically impossible, so a match would mean
    // that the value is fixed or reused.
    EXPECT_NE(a, b);
}

} // namespace
} // namespace tw
