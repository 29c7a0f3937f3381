// The benchmarks of the engine link, run through bench-engine: request rate
// and applying a large profile. The log flood runs with the logs page open
// (live_pages_benchmarks.cpp).
#include "catalogue.h"
#include "figure_text.h"
#include "paired_runs.h"
#include "process_runner.h"
#include "profile_generator.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace tw::bench {

namespace {

// The app's rate as a share of the echo's: one and 64 in flight leave the
// link's own work little room; all at once pays for opening every request
// before the first reply is read.
double linkGoalShare(int inFlight, int requests) {
    // With 20,000 requests, 1 and 64 in flight ask for 0.95 and 20,000 for 0.70. A plan of 64
    // requests or fewer puts the middle case under the lower goal too.
    return inFlight >= requests ? 0.70 : 0.95;
}
// runApplyProfile's goal text names the same 50 ms, so the two have to change together.
constexpr double kStallGoalMs = 50;

// The engine-link programs, or what is missing.
struct EnginePrograms {
    // The only path passed on to the runs; the other programs are just checked for. It may be
    // empty, so look at missing first.
    QString benchEngine;
    std::string missing;
};

EnginePrograms enginePrograms(const Context &context) {
    EnginePrograms p;
    p.benchEngine = programIn(context.binDir, "bench-engine");
    // Stops at the first program not found, so missing names one program even when several are
    // absent.
    for (const char *name : {"bench-engine", "TidewellCore", "bench-echo"}) {
        if (programIn(context.binDir, name).isEmpty()) {
            p.missing = std::string(name) + " (build the bench folder)";
            break;
        }
    }
    return p;
}

// Gives a row but no entry in failures: a program that is not built yet is kept apart from a run
// that failed.
Outcome unavailable(const std::string &title, const std::string &goal, const std::string &needs) {
    Row row;
    row.benchmark = title;
    row.goal = goal;
    row.result = notBuiltYet(needs);
    return {{row}, {}, {}};
}

// Records the failure twice, as a row in the table and as a line in failures, and keeps the rows
// already in the outcome.
void addFailure(Outcome &outcome, const std::string &title, const std::string &goal,
                const std::string &failure) {
    Row row;
    row.benchmark = title;
    row.goal = goal;
    row.result = couldNotMeasure(failure);
    outcome.rows.push_back(row);
    outcome.failures.push_back(title + ": " + failure);
}

// 500 ms over 20,000 requests gives 25 ms per thousand. The guard avoids a division by zero.
double perThousand(const Summary &cpuMs, double requests) {
    return requests > 0 ? cpuMs.median / requests * 1000 : 0;
}

} // namespace

// Runs one pair of app and echo for each number in flight. A level that cannot be measured still
// gets its row, and the loop goes on to the next.
Outcome runEngineLink(const Context &context) {
    const EnginePrograms programs = enginePrograms(context);
    const int requests = context.plan.linkCount;
    const std::vector<int> inFlight = {1, 64, requests};
    Outcome outcome;
    for (const int n : inFlight) {
        const double goalShare = linkGoalShare(n, requests);
        const std::string goal = "app >= " + number(goalShare * 100, true) + " % of echo";
        const std::string title = "engine link, " + count(n) + " in flight";
        // The check sits inside the loop so that each level keeps its own row; only the row is
        // taken from the outcome unavailable() returns.
        if (!programs.missing.empty()) {
            auto missing = unavailable(title, goal, programs.missing);
            outcome.rows.push_back(missing.rows.front());
            continue;
        }
        const QStringList common = {"--in-flight", QString::number(n), "--count",
                                    QString::number(requests)};
        // Both sides get the same arguments apart from the target, so the ratio compares equal
        // loads.
        const PairedRuns runs = runPaired(
            context, programs.benchEngine, QStringList{"link", "--target", "app"} + common,
            QStringList{"link", "--target", "echo"} + common, context.plan.linkRuns, 300000);
        if (!runs.failure.empty()) {
            addFailure(outcome, title, goal, runs.failure);
            continue;
        }
        const Summary app = summaryOf(runs.app, "rate");
        const Summary echo = summaryOf(runs.baseline, "rate");
        Row row;
        row.benchmark = title;
        row.app = spread(app, " req/s");
        row.baseline = spread(echo, " req/s");
        row.ratio = ratioText(app.median, echo.median);
        row.goal = goal;
        // At 0.95, an echo of 40,000 req/s asks for 38,000 from the app. Without the first test,
        // two rates of 0 would pass.
        row.result = verdict(echo.median > 0 && app.median >= goalShare * echo.median);
        outcome.rows.push_back(row);

        Row cpu;
        // A detail row under the rate: it has no goal and no result, so CPU time never decides the
        // verdict.
        cpu.detail = true;
        cpu.benchmark = "CPU per 1,000 requests";
        cpu.app = "app " + number(perThousand(summaryOf(runs.app, "self-cpu-ms"), requests)) +
                  " ms, stand-in " +
                  number(perThousand(summaryOf(runs.app, "peer-cpu-ms"), requests)) + " ms";
        cpu.baseline =
            "client " + number(perThousand(summaryOf(runs.baseline, "self-cpu-ms"), requests)) +
            " ms, echo " + number(perThousand(summaryOf(runs.baseline, "peer-cpu-ms"), requests)) +
            " ms";
        outcome.rows.push_back(cpu);
    }
    return outcome;
}

// Both targets get the same generated profile, written once to the work folder. The verdict rests
// on the app's longest stall; the times and their ratio are only shown.
Outcome runApplyProfile(const Context &context) {
    const Plan &plan = context.plan;
    const std::string title = "apply a " + count(plan.applyProxies) + "-proxy profile";
    const std::string goal = "no UI stall over 50 ms (time: no goal yet)";
    const EnginePrograms programs = enginePrograms(context);
    if (!programs.missing.empty())
        return unavailable(title, goal, programs.missing);
    Outcome outcome;
    const QString profile = QDir(context.workDir).filePath("profile.yaml");
    QFile file(profile);
    const std::string text = generateProfile(plan.applyProxies);
    // The file has to be open before the write, and the short-circuit sees to that. A failure of
    // either becomes a row and not an exception.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) < 0) {
        addFailure(outcome, title, goal, "cannot write " + profile.toStdString());
        return outcome;
    }
    // Flushes what QFile still buffers, so the programs started below read the whole profile.
    file.close();
    // Ends with the option's name, so each side only has to append its value.
    const QStringList args = {"apply", "--profile", profile, "--target"};
    const PairedRuns runs = runPaired(context, programs.benchEngine, args + QStringList{"app"},
                                      args + QStringList{"echo"}, plan.applyRuns, 300000);
    if (!runs.failure.empty()) {
        addFailure(outcome, title, goal, runs.failure);
        return outcome;
    }
    const Summary total = summaryOf(runs.app, "total-ms");
    const Summary echo = summaryOf(runs.baseline, "total-ms");
    const Summary stall = summaryOf(runs.app, "stall-max-ms");
    Row row;
    row.benchmark = title;
    row.app = "total " + spread(total, " ms") + ", max stall " + number(stall.max) + " ms";
    row.baseline = "echo of the same " + number(static_cast<double>(text.size()) / 1024) +
                   " KiB: " + spread(echo, " ms");
    row.ratio = ratioText(total.median, echo.median);
    row.goal = goal;
    // Takes the worst of all runs: a single stall of 62 ms fails the row even if the median is 30.
    row.result = verdict(stall.max <= kStallGoalMs);
    outcome.rows.push_back(row);
    const std::pair<const char *, const char *> steps[] = {
        {"validateConfig", "validate-ms"},
        {"updateConfig", "update-ms"},
        {"getProxiesGroups", "groups-ms"},
    };
    // Splits the app's total into its steps, taken from the same runs. The echo has no such
    // figures here, so the baseline stays empty.
    for (const auto &[name, key] : steps) {
        Row step;
        step.detail = true;
        step.benchmark = name;
        step.app = spread(summaryOf(runs.app, key), " ms");
        outcome.rows.push_back(step);
    }
    return outcome;
}

} // namespace tw::bench
