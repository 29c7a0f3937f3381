#pragma once

#include "bench_rows.h"

namespace tw::bench {

struct DelayFigures {
    Runs longestEvent; // the longest single result, each delivered in its own event
    Runs stream;       // all results, one event each, end to end
    Runs burst;        // all results in one turn of the event loop
};

// `proxies` delay results into a store watched by as many delay members.
DelayFigures measureDelays(int proxies, int runs);

} // namespace tw::bench
