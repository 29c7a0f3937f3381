/*
 * Turns a key event into a HID usage on the keyboard page. The event's native code goes through
 * the platform tables, on X11 the key code first and the keysym second. An event whose native
 * virtual key is 0 is looked up by its Qt key instead. An empty result means that no table knows
 * the key.
 */
#include "shell/key_codes.h"

#include "platform/hot_keys.h"

#include <QKeyEvent>

#include <map>

namespace tw {

namespace {

constexpr std::int64_t kPage = std::int64_t(0x07) << 16;

std::int64_t usage(unsigned code) {
    return kPage | code;
}

// Qt keys of synthetic events (no native code), as HID codes.
std::optional<std::int64_t> fromQtKey(int key) {
    // Letters run in the same order in both numberings: Key_C is 2 past Key_A, so its code is 0x04
    // + 2 = 0x06 and its full usage 0x70006.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return usage(0x04 + unsigned(key - Qt::Key_A));
    // Stops short of 0, which Qt puts before 1 but HID puts after 9: Key_9 gives 0x26 and the
    // table gives Key_0 the next code, 0x27.
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return usage(0x1E + unsigned(key - Qt::Key_1));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return usage(0x3A + unsigned(key - Qt::Key_F1));
    // Several Qt keys may share a code, as Return and Enter do. A Qt key does not tell left from
    // right, so each modifier maps to its left-hand usage.
    static const std::map<int, unsigned> keys = {
        {Qt::Key_0, 0x27},         {Qt::Key_Return, 0x28},      {Qt::Key_Enter, 0x28},
        {Qt::Key_Escape, 0x29},    {Qt::Key_Backspace, 0x2A},   {Qt::Key_Tab, 0x2B},
        {Qt::Key_Backtab, 0x2B},   {Qt::Key_Space, 0x2C},       {Qt::Key_Minus, 0x2D},
        {Qt::Key_Equal, 0x2E},     {Qt::Key_BracketLeft, 0x2F}, {Qt::Key_BracketRight, 0x30},
        {Qt::Key_Backslash, 0x31}, {Qt::Key_Semicolon, 0x33},   {Qt::Key_Apostrophe, 0x34},
        {Qt::Key_QuoteLeft, 0x35}, {Qt::Key_Comma, 0x36},       {Qt::Key_Period, 0x37},
        {Qt::Key_Slash, 0x38},     {Qt::Key_CapsLock, 0x39},    {Qt::Key_Home, 0x4A},
        {Qt::Key_PageUp, 0x4B},    {Qt::Key_Delete, 0x4C},      {Qt::Key_End, 0x4D},
        {Qt::Key_PageDown, 0x4E},  {Qt::Key_Right, 0x4F},       {Qt::Key_Left, 0x50},
        {Qt::Key_Down, 0x51},      {Qt::Key_Up, 0x52},          {Qt::Key_Insert, 0x49},
        {Qt::Key_Control, 0xE0},   {Qt::Key_Shift, 0xE1},       {Qt::Key_Alt, 0xE2},
        {Qt::Key_Meta, 0xE3},
    };
    const auto it = keys.find(key);
    if (it == keys.end())
        return std::nullopt;
    return usage(it->second);
}

} // namespace

NativeKeys systemNativeKeys() {
#ifdef Q_OS_WIN
    return NativeKeys::windows;
#else
    return NativeKeys::x11;
#endif
}

std::optional<std::int64_t> hidUsageOf(const QKeyEvent &event, NativeKeys keys) {
    // On X11 the key code comes first: the keysym follows the layout, and a
    // non-Latin layout's letters are in no table.
    if (keys == NativeKeys::x11 && event.nativeScanCode() != 0)
        if (const std::optional<std::uint32_t> hid =
                platform::x11KeycodeToHid(event.nativeScanCode()))
            return std::int64_t(*hid);
    const quint32 native = event.nativeVirtualKey();
    if (native != 0) {
        const std::optional<std::uint32_t> hid = keys == NativeKeys::windows
                                                     ? platform::virtualKeyToHid(native)
                                                     : platform::x11KeysymToHid(native);
        if (hid)
            return std::int64_t(*hid);
        // A native code that the table lacks ends the search; the Qt key is not tried as a second
        // guess.
        return std::nullopt;
    }
    return fromQtKey(event.key());
}

} // namespace tw
