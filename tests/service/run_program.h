#pragma once

#include <cstdio>
#include <string>

namespace tw::service::test {

// Runs a command line through the system's shell and returns its output.
inline std::string runAndRead(const std::string &command) {
    std::string output;
#ifdef _WIN32
    FILE *pipe = _popen(command.c_str(), "r");
#else
    FILE *pipe = popen(command.c_str(), "r");
#endif
    if (!pipe)
        return "popen failed";
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
#ifdef _WIN32
    _pclose(pipe);
#else
    pclose(pipe);
#endif
    return output;
}

} // namespace tw::service::test
