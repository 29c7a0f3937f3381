#pragma once

// The texts shown for keys and hot keys. Keys are USB HID usages (page << 16
// | usage), as hot-key settings store them.

#include "models/config.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tw {

// The label of a known key ("A", "F5", "ENTER", "→", "CTRL" ...), "Unknown"
// for any other.
QString keyLabel(std::optional<std::int64_t> hidUsage);

// The key shown for a modifier: its first physical key.
std::int64_t modifierKey(KeyboardModifier modifier);
// The modifier a key counts as, if any.
std::optional<KeyboardModifier> modifierOfKey(std::int64_t hidUsage);

// "No HotKey" without a key; else the modifiers' labels joined by a blank,
// "+", and the key's label ("CTRL SHIFT+K").
QString hotKeyText(const HotKeyAction &action);

} // namespace tw
