#pragma once

// How hard a benchmark run goes. The harness picks it and hands it to the bench
// programs of other areas as TIDEWELL_BENCH_PACE ("full", "quick" or "smoke").

#include <string_view>

namespace tw::bench {

enum class Pace {
    full,  // the figures scripts/bench.sh prints
    quick, // fewer runs and shorter loads, for a first look
    smoke, // one tiny run of each, for the test suite (figures mean nothing)
};

const char *paceName(Pace pace);
// "quick" and "smoke" name their pace; anything else is full.
Pace paceNamed(std::string_view name);

} // namespace tw::bench
