#pragma once

// Time marks a benchmarked window program leaves for the harness: with
// TIDEWELL_BENCH_MARKS=<file> set, it appends "<name> <ns>" lines, the value
// read from the monotonic clock (CLOCK_MONOTONIC), which the harness also
// reads just before it spawns the program.

#include <cstdint>
#include <optional>
#include <string>

namespace tw::bench {

std::int64_t monotonicNs();
// Appends "<name> <monotonicNs()>" to the file; false when it cannot.
bool appendMark(const std::string &file, const std::string &name);
// The value of the first "<name> <ns>" line of the text.
std::optional<std::int64_t> findMark(const std::string &marksText, const std::string &name);

} // namespace tw::bench
