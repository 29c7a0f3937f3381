// The connections list: the real connections page in a window, polling the
// stand-in once a second while it reports many live connections; the app
// process's CPU time (all its threads, the stand-in not counted) as a share
// of one core, against the same page with no connections.
//
// The page's program, bench-connections-page, shows the page against the
// stand-in it starts; the stand-in takes its load from
// TIDEWELL_STANDIN_CONNECTIONS, which the harness sets.
#include "catalogue.h"
#include "figure_text.h"
#include "proc_stats.h"
#include "process_runner.h"
#include "stats.h"

#include <QDir>

namespace tw::bench {

namespace {

constexpr double kGoalShare = 0.05;

struct CpuShare {
    std::string problem;
    double share = 0;
};

CpuShare measureCpuShare(const Context &context, const QString &program, int connections) {
    static int serial = 0;
    QProcessEnvironment env = context.env;
    env.insert("TIDEWELL_STANDIN_CONNECTIONS", QString::number(connections));
    RunningProgram process(
        program, {}, env,
        QDir(context.workDir).filePath(QStringLiteral("connections-%1.log").arg(++serial)));
    CpuShare result;
    if (!process.started()) {
        result.problem = process.problem();
        return result;
    }
    pause(context.plan.connectionsSettleMs);
    const auto pid = static_cast<pid_t>(process.pid());
    const auto before = cpuTimeMs(pid);
    const auto from = std::chrono::steady_clock::now();
    pause(context.plan.connectionsSeconds * 1000);
    const auto after = cpuTimeMs(pid);
    const double wallMs = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - from)
                                                  .count());
    if (!process.running() || !before || !after) {
        result.problem = "bench-connections-page ended early: " + process.problem();
        return result;
    }
    result.share = (*after - *before) / wallMs;
    process.stop();
    return result;
}

} // namespace

Outcome runConnectionsList(const Context &context) {
    const Plan &plan = context.plan;
    Row row;
    row.benchmark = "connections list, " + count(plan.connections) + " live";
    row.goal = "<= 5 % of one core";
    const QString program = programIn(context.binDir, "bench-connections-page");
    if (program.isEmpty()) {
        row.result = notBuiltYet("the connections page and its bench program "
                                 "(bench-connections-page)");
        return {{row}, {}, {}};
    }
    std::vector<double> loaded;
    std::vector<double> empty;
    for (int i = 0; i < plan.connectionsRuns; ++i) {
        for (const bool withLoad : {true, false}) {
            const CpuShare share =
                measureCpuShare(context, program, withLoad ? plan.connections : 0);
            if (!share.problem.empty()) {
                row.result = couldNotMeasure(share.problem);
                return {{row}, {row.benchmark + ": " + share.problem}, {}};
            }
            (withLoad ? loaded : empty).push_back(share.share * 100);
        }
    }
    const Summary app = summarize(loaded);
    const Summary none = summarize(empty);
    row.app = spread(app, " % of a core");
    row.baseline = "no connections: " + spread(none, " %");
    row.result = verdict(app.median <= kGoalShare * 100);
    return {{row}, {}, {}};
}

} // namespace tw::bench
