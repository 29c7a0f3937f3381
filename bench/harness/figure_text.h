#pragma once

// How figures read in the table: "8,210 req/s (7,900..8,400)".

#include "stats.h"

#include <string>

namespace tw::bench {

// 12345.6 -> "12,346"; below 100 one decimal, below 10 two; with
// `trimZeros` a whole number has no decimals (10.0 -> "10").
std::string number(double value, bool trimZeros = false);
// A count: 20000 -> "20,000", 1 -> "1".
std::string count(long long value);
// "<median><unit> (<min>..<max>)"; only the median for a single run.
std::string spread(const Summary &s, const std::string &unit);
// app / baseline with two decimals; "-" when the baseline is 0.
std::string ratioText(double app, double baseline);
std::string mib(double kib);

} // namespace tw::bench
