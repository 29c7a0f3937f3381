/*
 * Reads bench-load's arguments from left to right into a thread count and a duration. Both values
 * pass the same digits-only range check, which the harness's own option parser also uses for
 * --load. The first mistake ends the parse with a message in `error` and no options.
 */
#include "load_options.h"

#include <algorithm>
#include <cctype>

namespace tw::bench {

std::optional<int> wholeNumberIn(const std::string &text, int low, int high) {
    // Nine digits at most keep std::stoi inside a 32-bit int (999999999 still fits), so it cannot
    // throw. A sign, a space or a decimal point fails the digit test.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    const int value = std::stoi(text);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<LoadOptions> parseLoadOptions(const std::vector<std::string> &args,
                                            std::string &error) {
    LoadOptions options;
    bool threadsGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--threads" && hasValue) {
            const auto threads = wholeNumberIn(args[++i], 1, 1024);
            if (!threads) {
                error = "--threads takes a whole number from 1 to 1024";
                return std::nullopt;
            }
            options.threads = *threads;
            threadsGiven = true;
        } else if (arg == "--seconds" && hasValue) {
            const auto seconds = wholeNumberIn(args[++i], 1, 86400);
            if (!seconds) {
                error = "--seconds takes a whole number from 1 to 86400";
                return std::nullopt;
            }
            options.seconds = *seconds;
        } else {
            error = "unknown or incomplete option \"" + arg +
                    "\"; usage: bench-load --threads <n> [--seconds <s>]";
            return std::nullopt;
        }
    }
    // The default of one thread in LoadOptions never stands in for a left-out --threads; only
    // --seconds may be omitted.
    if (!threadsGiven) {
        error = "usage: bench-load --threads <n> [--seconds <s>]";
        return std::nullopt;
    }
    return options;
}

} // namespace tw::bench
