#include "platform/elevation.h"

namespace tw::platform {

// No elevation verb here; the caller reads 0 as "not launched".
std::intptr_t shellExecuteRunas(const std::string &, const std::string &) {
    return 0;
}

} // namespace tw::platform
