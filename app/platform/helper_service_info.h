#pragma once

// What the app and the helper service (TidewellHelperService) must agree on.
// Both programs build from this one header, so the values cannot drift apart.

#include <cstdint>

namespace tw::helper {

// The Windows service's name, for the service control manager and "sc".
inline constexpr char kServiceName[] = "TidewellHelperService";

// The service's HTTP interface: IPv4 loopback only, fixed port.
inline constexpr char kListenAddress[] = "127.0.0.1";
inline constexpr std::uint16_t kPort = 47890;

// The whole body of the ping reply. The app compares it for equality and
// reinstalls its own copy of the service when it differs, so it names the
// build of the service this app expects.
inline constexpr char kVersionTag[] = "1000001";

namespace detail {
constexpr bool isSevenDigits(const char *text) {
    int n = 0;
    for (; text[n] != '\0'; ++n)
        if (text[n] < '0' || text[n] > '9')
            return false;
    return n == 7;
}
} // namespace detail
static_assert(detail::isSevenDigits(kVersionTag), "the version tag is seven decimal digits");

} // namespace tw::helper
