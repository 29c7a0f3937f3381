// The connections list: the real connections page in a window, polling the
// stand-in once a second while it reports many live connections; the app
// process's CPU time (all its threads, the stand-in not counted) as a share
// of one core, against the same page with no connections. Then, in runs of
// their own (the probe costs CPU time), the UI thread's longest stall.
//
// The page's program, bench-connections-page, shows the page against the
// stand-in it starts; the stand-in takes its load from
// TIDEWELL_STANDIN_CONNECTIONS, which the harness sets.
#include "catalogue.h"
#include "figure_text.h"
#include "figures.h"
#include "proc_stats.h"
#include "process_runner.h"
#include "stats.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace tw::bench {

namespace {

// A fraction of one core, while the measured shares are collected in percent; the verdict
// multiplies this by 100 before comparing. The goal texts in runConnectionsList spell out both
// limits again and have to change with them.
constexpr double kConnectionsGoalShare = 0.03;
constexpr double kConnectionsStallGoalMs = 16;
// Long enough for twenty polls.
constexpr int kConnectionsProbeSeconds = 20;

// An empty problem means that share holds a measurement; otherwise share stays 0 and must not be
// used.
struct CpuShare {
    std::string problem;
    double share = 0;
};

// Keeps the program together with the path of its log, which measureStall() reads while the
// program is still running.
struct ConnectionsPageRun {
    RunningProgram process;
    QString logFile;
};

// Starts the page under the given load. The caller owns the run and still has to check started(),
// since a failed start is not reported here.
std::unique_ptr<ConnectionsPageRun> startConnectionsPage(const Context &context,
                                                         const QString &program, int connections,
                                                         const QStringList &args) {
    // Counts the starts within this process, giving connections-1.log, connections-2.log and so
    // on. With a shared name, measureStall() could take the figures of an earlier run for its own.
    static int serial = 0;
    // A copy, so the connection count reaches this one program and does not stay in the context
    // for later ones.
    QProcessEnvironment env = context.env;
    env.insert("TIDEWELL_STANDIN_CONNECTIONS", QString::number(connections));
    const QString log =
        QDir(context.workDir).filePath(QStringLiteral("connections-%1.log").arg(++serial));
    return std::unique_ptr<ConnectionsPageRun>(
        new ConnectionsPageRun{{program, args, env, log}, log});
}

CpuShare measureCpuShare(const Context &context, const QString &program, int connections) {
    const auto run = startConnectionsPage(context, program, connections, {});
    RunningProgram &process = run->process;
    CpuShare result;
    if (!process.started()) {
        result.problem = process.problem();
        return result;
    }
    // Keeps the cost of starting up and of the first paint out of the share.
    pause(context.plan.connectionsSettleMs);
    const auto pid = static_cast<pid_t>(process.pid());
    // The CPU time is a running total, so only the difference between two readings around the same
    // pause tells what the page used.
    const auto before = cpuTimeMs(pid);
    const auto from = std::chrono::steady_clock::now();
    pause(context.plan.connectionsSeconds * 1000);
    const auto after = cpuTimeMs(pid);
    const double wallMs = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - from)
                                                  .count());
    // A page that ended during the pause has no usable second reading. The fixed text keeps
    // problem non-empty even if the process has nothing to add.
    if (!process.running() || !before || !after) {
        result.problem = "bench-connections-page ended early: " + process.problem();
        return result;
    }
    // 600 ms of CPU time in 20,000 ms gives 0.03. Several busy threads can take it above 1.
    result.share = (*after - *before) / wallMs;
    process.stop();
    return result;
}

struct ConnectionsStall {
    std::string problem;
    Figures figures;
};

// The probe's figures, printed once its time is over.
ConnectionsStall measureStall(const Context &context, const QString &program, int connections) {
    // A plan with a shorter measuring time shortens the probe as well.
    const int seconds = std::min(kConnectionsProbeSeconds, context.plan.connectionsSeconds);
    const auto run =
        startConnectionsPage(context, program, connections,
                             {"--probe-after-ms", QString::number(context.plan.connectionsSettleMs),
                              "--probe-seconds", QString::number(seconds)});
    RunningProgram &process = run->process;
    ConnectionsStall result;
    if (!process.started()) {
        result.problem = process.problem();
        return result;
    }
    pause(context.plan.connectionsSettleMs + seconds * 1000);
    // The page shows some time after the start; only a hang runs out the limit.
    for (int waited = 0; waited < 60000; waited += 200) {
        // The log is opened and parsed from its start on each try, as the page may still be
        // writing it. stall-max-ms is the sign that the figures have arrived.
        QFile log(run->logFile);
        if (log.open(QIODevice::ReadOnly)) {
            result.figures = parseFigures(log.readAll().toStdString());
            if (result.figures.count("stall-max-ms"))
                break;
        }
        // Comes after the read, so figures already in the log count even if the page has since
        // ended.
        if (!process.running())
            break;
        pause(200);
    }
    if (!result.figures.count("stall-max-ms"))
        result.problem = "bench-connections-page printed no stall figures: " + process.problem();
    process.stop();
    return result;
}

// Figures other than stall-max-ms are not checked for, so one the page did not print shows up as
// 0.
double figureOr0(const Figures &figures, const std::string &key) {
    const auto it = figures.find(key);
    return it == figures.end() ? 0 : it->second;
}

} // namespace

// Each round measures the page with load and without, CPU share and stall in separate starts. Only
// the loaded runs decide the verdicts; the empty ones fill the baseline column. The first problem
// ends the benchmark and drops the runs made so far.
Outcome runConnectionsList(const Context &context) {
    const Plan &plan = context.plan;
    Row row;
    row.benchmark = "connections list, " + count(plan.connections) + " live";
    row.goal = "<= 3 % of one core";
    Row stallRow;
    stallRow.benchmark = "connections list, longest UI stall";
    stallRow.goal = "<= 16 ms";
    const QString program = programIn(context.binDir, "bench-connections-page");
    if (program.isEmpty()) {
        row.result = notBuiltYet("the connections page and its bench program "
                                 "(bench-connections-page)");
        stallRow.result = row.result;
        return {{row, stallRow}, {}, {}};
    }
    // Both rows show the problem, but it is listed once among the failures.
    auto failed = [&](const std::string &problem) -> Outcome {
        row.result = couldNotMeasure(problem);
        stallRow.result = row.result;
        return {{row, stallRow}, {row.benchmark + ": " + problem}, {}};
    };
    std::vector<double> loaded;
    std::vector<double> empty;
    std::vector<double> stalls;
    std::vector<double> quietStalls;
    double p99 = 0;
    double quietP99 = 0;
    double rows = 0;
    for (int i = 0; i < plan.connectionsRuns; ++i) {
        for (const bool withLoad : {true, false}) {
            const int connections = withLoad ? plan.connections : 0;
            const CpuShare share = measureCpuShare(context, program, connections);
            if (!share.problem.empty())
                return failed(share.problem);
            const ConnectionsStall stall = measureStall(context, program, connections);
            if (!stall.problem.empty())
                return failed(stall.problem);
            (withLoad ? loaded : empty).push_back(share.share * 100);
            (withLoad ? stalls : quietStalls).push_back(figureOr0(stall.figures, "stall-max-ms"));
            // The p99 shown is the worst of the runs, not their median.
            double &worstP99 = withLoad ? p99 : quietP99;
            worstP99 = std::max(worstP99, figureOr0(stall.figures, "stall-p99-ms"));
            if (withLoad)
                rows = figureOr0(stall.figures, "rows");
        }
    }
    const Summary app = summarize(loaded);
    const Summary none = summarize(empty);
    row.app = spread(app, " % of a core");
    row.baseline = "no connections: " + spread(none, " %");
    // The CPU goal looks at the median, so a single run above 3 % does not fail it.
    row.result = verdict(app.median <= kConnectionsGoalShare * 100);
    const Summary stall = summarize(stalls);
    const Summary quiet = summarize(quietStalls);
    stallRow.app = "max " + spread(stall, " ms") + ", p99 " + number(p99) + " ms; " +
                   count(static_cast<long long>(rows)) + " rows";
    stallRow.baseline =
        "no connections: max " + spread(quiet, " ms") + ", p99 " + number(quietP99) + " ms";
    // Stricter than the CPU goal: with stalls of 9, 10 and 17 ms the row fails, although the
    // median is 10.
    stallRow.result = verdict(stall.max <= kConnectionsStallGoalMs);
    return {{row, stallRow}, {}, {}};
}

} // namespace tw::bench
