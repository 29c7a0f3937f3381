/*
 * Swaps the red and blue bytes and forces the alpha to opaque: 0x80112233 becomes 0xFF332211.
 */
#include "platform/os_appearance.h"

namespace tw::platform {

std::uint32_t argbFromDwmColor(std::uint32_t abgr) {
    const std::uint32_t red = abgr & 0xff;
    const std::uint32_t green = (abgr >> 8) & 0xff;
    const std::uint32_t blue = (abgr >> 16) & 0xff;
    return 0xff000000u | (red << 16) | (green << 8) | blue;
}

} // namespace tw::platform
