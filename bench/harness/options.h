#pragma once

// The harness's command line and how many runs and how much load each pace
// means.

#include "pace.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace tw::bench {

struct Plan {
    // One series of starts spreads by about 30 % on a virtual machine;
    // twenty starts a variant keep the median steady between runs.
    int windowRuns = 20;
    int memoryRuns = 5;
    int hideAfterMs = 1000;
    int quietMs = 10000;
    int linkRuns = 5;
    int linkCount = 20000;
    int floodRuns = 3;
    double floodSeconds = 10;
    int floodRate = 10000;
    int requestsRuns = 3;
    double requestsSeconds = 10;
    int requestsRate = 1000;
    int applyRuns = 5;
    int applyProxies = 5000;
    int connectionsRuns = 1;
    int connections = 5000;
    int connectionsSettleMs = 5000;
    int connectionsSeconds = 60;
    int otherTimeoutMs = 300000;
    // One unmeasured run of each program first (caches, support folder).
    bool warmUp = true;

    static Plan forPace(Pace pace);
};

struct Options {
    Pace pace = Pace::full;
    std::optional<std::string> only;
    // Where the programs are; empty: beside the harness.
    QString binDir;
    // Print the benchmark names, one a line, and nothing else.
    bool list = false;
    // Busy threads that bench-load runs beside the benchmarks (a loaded
    // machine), or none.
    std::optional<int> loadThreads;
};

// Parses the arguments after the program name. On a mistake gives none and
// the message (which, for an unknown benchmark, names the known ones).
std::optional<Options> parseOptions(const std::vector<std::string> &args,
                                    const std::vector<std::string> &benchmarkNames,
                                    std::string &error);

std::string usageText();

} // namespace tw::bench
