/*
 * Decides whether a start request names this installation's engine and whether its argument is a
 * usable port. The requested path and the service's own engine path go through the same conversion
 * and normalising, so they can be compared as plain text. The file itself is not looked up, so a
 * match does not tell whether the engine exists.
 */
#include "hub/engine_request.h"

#include "hub/service_constants.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tw::service {
namespace {

namespace fs = std::filesystem;

fs::path fromUtf8(const std::string &text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::optional<fs::path> normalised(const fs::path &path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec)
        return std::nullopt;
    // Resolves "." and ".." as text, without following links: "/opt/x/../tw" becomes "/opt/tw".
    return absolute.lexically_normal();
}

bool samePath(const fs::path &a, const fs::path &b) {
#ifdef _WIN32
    const std::wstring &x = a.native();
    const std::wstring &y = b.native();
    return CompareStringOrdinal(x.c_str(), int(x.size()), y.c_str(), int(y.size()), TRUE) ==
           CSTR_EQUAL;
#else
    return a.native() == b.native();
#endif
}

} // namespace

std::optional<std::string> canonicalEnginePath(const std::string &requested,
                                               const std::string &serviceDir) {
    if (requested.empty() || serviceDir.empty())
        return std::nullopt;
    // A std::string can carry a NUL in its middle, where a C-string system call would take the
    // path to end.
    if (requested.find('\0') != std::string::npos)
        return std::nullopt;
    try {
        auto given = normalised(fromUtf8(requested));
        auto expected = normalised(fromUtf8(serviceDir) / kEngineFileName);
        if (!given || !expected || !samePath(*given, *expected))
            return std::nullopt;
        std::u8string text = expected->u8string();
        return std::string(text.begin(), text.end());
    } catch (const std::exception &) {
        // A path the system cannot represent is not the engine's.
        return std::nullopt;
    }
}

bool isPortArgument(const std::string &argument) {
    // Five digits keep the value at 99999 or less, well within long; "65536" passes here and fails
    // the final range test.
    if (argument.empty() || argument.size() > 5)
        return false;
    long value = 0;
    for (char c : argument) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

} // namespace tw::service
