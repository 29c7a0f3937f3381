#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw::service {

// The body of the start request: the engine executable and its one argument.
struct StartParams {
    std::string path;
    std::string arg;
};

struct StartParamsRead {
    std::optional<StartParams> params; // set when the body was read
    std::string error;                 // the reader's message otherwise
};

// Reads a JSON object with the string members "path" and "arg" (other members
// are ignored, a doubled "path" or "arg" is an error) or a JSON array of exactly
// two strings. White space may surround the value; nothing else may follow it.
// Error messages name the problem and its line and column.
StartParamsRead readStartParams(std::string_view body);

} // namespace tw::service
