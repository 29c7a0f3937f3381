#pragma once

// bench-load's command line: --threads <n> (1 to 1024) and --seconds <s>
// (1 to 86400, an hour by default).

#include <optional>
#include <string>
#include <vector>

namespace tw::bench {

struct LoadOptions {
    int threads = 1;
    int seconds = 3600;
};

std::optional<LoadOptions> parseLoadOptions(const std::vector<std::string> &args,
                                            std::string &error);

// A whole number of `text` within [low, high], or none.
std::optional<int> wholeNumberIn(const std::string &text, int low, int high);

} // namespace tw::bench
