/*
 * Provides error texts, the last socket error and the running executable's folder, the last by way
 * of /proc/self/exe.
 */
#include "hub/caller_check.h"
#include "hub/system_error_text.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace tw::service {

std::string systemErrorText(int code) {
    char buffer[256];
    // The GNU strerror_r returns the text, which may not be in the buffer.
    const char *text = strerror_r(code, buffer, sizeof buffer);
    return std::string(text) + " (os error " + std::to_string(code) + ")";
}

// Call this directly after the failure, before another call changes errno.
int lastSocketError() {
    return errno;
}

std::string ownExecutableFolder() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    std::string path(buffer, size_t(n));
    size_t slash = path.rfind('/');
    // "/opt/app/tool" gives "/opt/app"; "/tool" keeps the root slash.
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

} // namespace tw::service
