/*
 * Turns a pace into its name and back; an unknown name falls back to full.
 */
#include "pace.h"

namespace tw::bench {

const char *paceName(Pace pace) {
    switch (pace) {
    case Pace::full:
        return "full";
    case Pace::quick:
        return "quick";
    case Pace::smoke:
        return "smoke";
    }
    // Reached only for a value outside the enum.
    return "full";
}

Pace paceNamed(std::string_view name) {
    if (name == "quick")
        return Pace::quick;
    if (name == "smoke")
        return Pace::smoke;
    return Pace::full;
}

} // namespace tw::bench
