#pragma once

// Key events as hot keys see them: the USB HID usage (page << 16 | usage)
// of the key a QKeyEvent reports, found through its native code (the
// Windows virtual-key code or the X11 keysym, platform/hot_keys.h).

#include <cstdint>
#include <optional>

class QKeyEvent;

namespace tw {

// Which native code a key event carries.
enum class NativeKeys { windows, x11 };
NativeKeys systemNativeKeys();

// The HID usage of a key event: its native code through the platform's
// table; an event without one (made by the app itself) by its Qt key.
std::optional<std::int64_t> hidUsageOf(const QKeyEvent &event, NativeKeys keys);

} // namespace tw
