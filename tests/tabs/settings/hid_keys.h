#pragma once

// Hot keys as the settings store them: USB HID usages, page << 16 | usage.

#include <cstdint>

namespace tw::test {

// A key of the keyboard page (7), e.g. kb(0x04) for A.
constexpr std::int64_t kb(unsigned usage) {
    return (std::int64_t(7) << 16) | usage;
}

} // namespace tw::test
