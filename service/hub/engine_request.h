#pragma once

#include <optional>
#include <string>

namespace tw::service {

// The engine executable of this installation when `requested`, made absolute
// and normalised, names it: the file kEngineFileName in `serviceDir` (letter
// case ignored on Windows). The result is the path to run, built from the
// service's own folder rather than from the request's text.
std::optional<std::string> canonicalEnginePath(const std::string &requested,
                                               const std::string &serviceDir);

// The engine's one argument: the app's loopback port, a decimal number from
// 1 to 65535.
bool isPortArgument(const std::string &argument);

} // namespace tw::service
