// Benchmarks of other areas: programs that do their own runs and print
// finished rows. The harness tells them the pace through
// TIDEWELL_BENCH_PACE=full|quick|smoke and takes their "row" lines; a program
// that prints none still appears, with its output quoted under the table.
#include "catalogue.h"
#include "figures.h"
#include "process_runner.h"

#include <QFileInfo>

namespace tw::bench {

Outcome runOtherBenchmark(const Context &context, const OtherBenchmark &benchmark) {
    Row row;
    row.benchmark = benchmark.title;
    QString program;
    for (const QString &name : benchmark.programs) {
        program = programIn(context.binDir, name);
        if (!program.isEmpty())
            break;
    }
    if (program.isEmpty()) {
        row.result = notBuiltYet(benchmark.needs);
        return {{row}, {}, {}};
    }
    QProcessEnvironment env = context.env;
    env.insert("TIDEWELL_BENCH_PACE", paceName(context.pace));
    const RunResult result = runToEnd(program, {}, env, context.plan.otherTimeoutMs);
    const std::string name = QFileInfo(program).fileName().toStdString();
    if (!result.ok) {
        row.result = couldNotMeasure(name + ": " + result.problem);
        return {{row}, {row.benchmark + ": " + result.problem}, {}};
    }
    Outcome outcome;
    for (const ReportedRow &reported : parseRows(result.out)) {
        Row r;
        r.benchmark = reported.benchmark;
        r.app = reported.app;
        r.baseline = reported.baseline;
        r.ratio = reported.ratio;
        r.goal = reported.goal;
        r.result = reported.result;
        outcome.rows.push_back(r);
    }
    if (outcome.rows.empty()) {
        row.result = "ran; its report is below the table";
        outcome.rows.push_back(row);
        outcome.reports.push_back(name + ":\n" + result.out);
    }
    return outcome;
}

} // namespace tw::bench
