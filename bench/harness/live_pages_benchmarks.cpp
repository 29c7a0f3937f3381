// The live pages of the tools area under a flood from the engine stand-in,
// run through bench-live-pages: the logs page (log flood) and the requests
// page (requests list). Each row gives the UI thread's longest stall and its
// 99th percentile against the same page open on an idle link, and whether
// every item the stand-in sent reached the store and the newest the page. A
// row is met when the longest stall and the 99th percentile of every run are
// within their goals and nothing was lost.
#include "catalogue.h"
#include "figure_text.h"
#include "paired_runs.h"
#include "process_runner.h"

namespace tw::bench {

namespace {

constexpr double kPageStallGoalMs = 16;
constexpr double kPageStallP99GoalMs = 8;

struct PageFlood {
    std::string title;
    QString mode;
    int rate = 0;
    double seconds = 0;
    int runs = 0;
    std::string unit; // what the stand-in sends: "lines", "requests"
};

Outcome runPageFlood(const Context &context, const PageFlood &flood) {
    const std::string goal = "longest stall <= 16 ms, p99 <= 8 ms, nothing lost";
    Outcome outcome;
    Row row;
    row.benchmark = flood.title;
    row.goal = goal;
    const QString program = programIn(context.binDir, "bench-live-pages");
    if (program.isEmpty() || programIn(context.binDir, "TidewellCore").isEmpty()) {
        row.result = notBuiltYet("the tools area's bench program (bench/tools, bench-live-pages) "
                                 "and TidewellCore");
        outcome.rows.push_back(row);
        return outcome;
    }
    const QStringList args = {flood.mode, "--rate", QString::number(flood.rate), "--seconds",
                              QString::number(flood.seconds)};
    const int timeoutMs = static_cast<int>(flood.seconds * 1000) + 90000;
    const PairedRuns runs =
        runPaired(context, program, args, args + QStringList{"--no-load"}, flood.runs, timeoutMs);
    if (!runs.failure.empty()) {
        row.result = couldNotMeasure(runs.failure);
        outcome.rows.push_back(row);
        outcome.failures.push_back(flood.title + ": " + runs.failure);
        return outcome;
    }
    const Summary stall = summaryOf(runs.app, "stall-max-ms");
    const Summary quietStall = summaryOf(runs.baseline, "stall-max-ms");
    row.app = "max stall " + spread(stall, " ms") + ", p99 " +
              number(summaryOf(runs.app, "stall-p99-ms").median) + " ms";
    row.baseline = "page idle: max stall " + spread(quietStall, " ms") + ", p99 " +
                   number(summaryOf(runs.baseline, "stall-p99-ms").median) + " ms";
    const double sent = totalOf(runs.app, "sent");
    const double received = totalOf(runs.app, "received");
    row.result =
        verdict(stall.max <= kPageStallGoalMs &&
                summaryOf(runs.app, "stall-p99-ms").max <= kPageStallP99GoalMs && sent == received);
    outcome.rows.push_back(row);

    const auto runCount = static_cast<long long>(runs.app.size());
    Row arrived;
    arrived.detail = true;
    arrived.benchmark = flood.unit + " sent / in the store";
    arrived.app = count(static_cast<long long>(sent)) + " / " +
                  count(static_cast<long long>(received)) + " in " + count(runCount) +
                  (runCount == 1 ? " run" : " runs");
    arrived.result = sent == received ? "all received"
                                      : count(static_cast<long long>(sent - received)) + " lost";
    outcome.rows.push_back(arrived);

    const double newest = totalOf(runs.app, "newest-shown");
    Row shown;
    shown.detail = true;
    shown.benchmark = "rows on the page at the end";
    shown.app = count(static_cast<long long>(summaryOf(runs.app, "rows-shown").median)) +
                " rows (median), the newest on top in " + count(static_cast<long long>(newest)) +
                " of " + count(runCount);
    shown.result = newest == static_cast<double>(runCount) ? "all arrived" : "newest missing";
    outcome.rows.push_back(shown);

    Row cpu;
    cpu.detail = true;
    cpu.benchmark = "stand-in CPU per run";
    cpu.app = spread(summaryOf(runs.app, "peer-cpu-ms"), " ms");
    cpu.baseline = spread(summaryOf(runs.baseline, "peer-cpu-ms"), " ms");
    outcome.rows.push_back(cpu);
    return outcome;
}

} // namespace

Outcome runLogFlood(const Context &context) {
    const Plan &plan = context.plan;
    return runPageFlood(context,
                        {"log flood, " + count(plan.floodRate) + " lines/s for " +
                             number(plan.floodSeconds, true) + " s, logs page open and filtered",
                         "logs", plan.floodRate, plan.floodSeconds, plan.floodRuns, "lines"});
}

Outcome runRequestsList(const Context &context) {
    const Plan &plan = context.plan;
    return runPageFlood(context,
                        {"requests list, " + count(plan.requestsRate) + " requests/s for " +
                             number(plan.requestsSeconds, true) + " s, requests page open",
                         "requests", plan.requestsRate, plan.requestsSeconds, plan.requestsRuns,
                         "requests"});
}

} // namespace tw::bench
