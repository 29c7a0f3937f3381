/*
 * Turns the harness's command line into Options, and a pace into a Plan of run counts and loads.
 * These are separate steps: parsing only records the pace, and the caller asks for the plan
 * afterwards. The names that --only accepts are passed in, so the parser itself knows no
 * benchmark. The first mistake ends the parse with a message and no options.
 */
#include "options.h"

#include "load_options.h"

#include <algorithm>
#include <thread>

namespace tw::bench {

// The defaults in Plan are the full pace, and each branch overrides only what differs, so a field
// it does not name keeps its full value. The log flood shows this: full asks for 10000 lines/s for
// 10 s, or 100,000 lines; quick shortens only the time, giving 30,000; smoke lowers both, giving
// 300.
Plan Plan::forPace(Pace pace) {
    Plan plan;
    if (pace == Pace::quick) {
        plan.windowRuns = 3;
        plan.memoryRuns = 1;
        plan.quietMs = 5000;
        plan.linkRuns = 2;
        plan.linkCount = 5000;
        plan.floodRuns = 1;
        plan.floodSeconds = 3;
        plan.requestsRuns = 1;
        plan.requestsSeconds = 3;
        plan.applyRuns = 2;
        plan.connectionsSettleMs = 3000;
        plan.connectionsSeconds = 15;
    } else if (pace == Pace::smoke) {
        plan.windowRuns = 1;
        plan.memoryRuns = 1;
        plan.hideAfterMs = 50;
        plan.quietMs = 200;
        plan.linkRuns = 1;
        plan.linkCount = 200;
        plan.floodRuns = 1;
        plan.floodSeconds = 0.3;
        plan.floodRate = 1000;
        plan.requestsRuns = 1;
        plan.requestsSeconds = 0.3;
        plan.requestsRate = 200;
        plan.applyRuns = 1;
        plan.applyProxies = 50;
        plan.connections = 50;
        plan.connectionsSettleMs = 500;
        plan.connectionsSeconds = 2;
        plan.otherTimeoutMs = 120000;
        // Without the warm-up, a single paired run starts its program twice instead of four times.
        plan.warmUp = false;
    }
    return plan;
}

std::string usageText() {
    return "usage: tw_bench [--quick | --smoke] [--only <benchmark>] [--load [<threads>]] "
           "[--bin-dir <folder>] [--list]\n"
           "  --quick   fewer runs and shorter loads (marked in the table)\n"
           "  --smoke   one tiny run of each, only to see that they work\n"
           "  --only    run one benchmark; the others are left out of the table\n"
           "  --load    measure on a loaded machine: that many busy threads beside the\n"
           "            benchmarks (default: one per core), named in the table\n"
           "  --bin-dir where the programs are (default: beside tw_bench)\n"
           "  --list    print the benchmark names and stop\n";
}

std::optional<Options> parseOptions(const std::vector<std::string> &args,
                                    const std::vector<std::string> &benchmarkNames,
                                    std::string &error) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        // When both --quick and --smoke are given, the later one wins.
        if (arg == "--quick") {
            options.pace = Pace::quick;
        } else if (arg == "--smoke") {
            options.pace = Pace::smoke;
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "--only" && hasValue) {
            const std::string name = args[++i];
            if (std::find(benchmarkNames.begin(), benchmarkNames.end(), name) ==
                benchmarkNames.end()) {
                error = "unknown benchmark \"" + name + "\"; the benchmarks are:";
                for (const auto &known : benchmarkNames)
                    error += " " + known;
                return std::nullopt;
            }
            options.only = name;
        } else if (arg == "--load") {
            // The count is optional: one per core without it.
            const auto threads = hasValue ? wholeNumberIn(args[i + 1], 1, 1024) : std::nullopt;
            // A next argument that is neither a count nor an option is a mistake: "--load 0" and
            // "--load four" end here. In "--load --quick" the dash marks another option, which is
            // left for the next turn of the loop.
            if (hasValue && !threads && !args[i + 1].empty() && args[i + 1][0] != '-') {
                error = "--load takes a number of threads from 1 to 1024";
                return std::nullopt;
            }
            // Skips the next argument only if it was taken as the count.
            if (threads)
                ++i;
            // hardware_concurrency() may return 0 when the number of cores is not known, hence the
            // floor of one thread.
            options.loadThreads =
                threads.value_or(std::max(1, int(std::thread::hardware_concurrency())));
        } else if (arg == "--bin-dir" && hasValue) {
            options.binDir = QString::fromStdString(args[++i]);
        } else {
            error = "unknown or incomplete option \"" + arg + "\"\n" + usageText();
            return std::nullopt;
        }
    }
    return options;
}

} // namespace tw::bench
