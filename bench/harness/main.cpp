// tw_bench: runs the benchmarks and prints one table (scripts/bench.sh sets
// up the display, the session and the stand-ins first). Exits non-zero only
// when something could not be measured; a missed goal is a row, not an exit
// code.
#include "catalogue.h"
#include "machine.h"
#include "options.h"
#include "process_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <QDir>

#include <iostream>
#include <memory>

using namespace tw::bench;

namespace {

const char *paceNote(Pace pace) {
    switch (pace) {
    case Pace::full:
        return "full runs; app and baseline runs alternate; figures are median (min..max)";
    case Pace::quick:
        return "QUICK: fewer runs and shorter loads, so rougher figures; median (min..max)";
    case Pace::smoke:
        return "SMOKE: one tiny run of each, only to see that they work; the figures mean nothing";
    }
    // Reached only by a value outside the three cases. Without a default label, compilers can warn
    // when a new pace has no text here.
    return "";
}

// bench-load's busy threads for the whole run, or none when they could not
// start (the reason is then in `problem`).
std::unique_ptr<RunningProgram> startLoad(const Context &context, int threads,
                                          std::string &problem) {
    const QString program = programIn(context.binDir, "bench-load");
    if (program.isEmpty()) {
        problem = "bench-load is not built";
        return nullptr;
    }
    // No --seconds is passed, so bench-load stops by itself after its default of 3600 s. A longer
    // run would finish without its load, which main checks for after the last benchmark.
    auto load = std::make_unique<RunningProgram>(
        program, QStringList{"--threads", QString::number(threads)}, context.env,
        QDir(context.workDir).filePath("load.log"));
    if (!load->started()) {
        problem = load->problem();
        return nullptr;
    }
    // The threads at work before the first measurement.
    pause(1000);
    // A program can start and still exit at once, so it is asked again after the pause.
    if (!load->running()) {
        problem = load->problem();
        return nullptr;
    }
    return load;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    std::string error;
    // The known names go in so that a misspelt --only stops here with exit code 2 instead of
    // running nothing and printing an empty table.
    const auto options = parseOptions(args, benchmarkNames(), error);
    if (!options) {
        std::cerr << "tw_bench: " << error << '\n';
        return 2;
    }
    if (options->list) {
        for (const std::string &name : benchmarkNames())
            std::cout << name << '\n';
        return 0;
    }
    // Declared before `load`, so it is destroyed after it: the folder that holds load.log is still
    // there while the load is being ended, on the early returns as well.
    QTemporaryDir work;
    if (!work.isValid()) {
        std::cerr << "tw_bench: cannot create a temporary folder\n";
        return 1;
    }
    Context context;
    // applicationDirPath() relies on the QCoreApplication created at the top of main.
    context.binDir = options->binDir.isEmpty() ? app.applicationDirPath() : options->binDir;
    context.workDir = work.path();
    context.pace = options->pace;
    context.plan = Plan::forPace(options->pace);
    context.env = QProcessEnvironment::systemEnvironment();

    // The machine as the run begins, before any load of ours.
    const std::string machine = machineLine();
    std::unique_ptr<RunningProgram> load;
    if (options->loadThreads) {
        std::string problem;
        // A load that was asked for but cannot start ends the whole run here, before anything is
        // measured under the wrong conditions.
        load = startLoad(context, *options->loadThreads, problem);
        if (!load) {
            std::cerr << "tw_bench: cannot start the load: " << problem << '\n';
            return 1;
        }
    }

    std::vector<Row> rows;
    std::vector<std::string> failures;
    std::vector<std::string> reports;
    QElapsedTimer clock;
    // Started once the load is up, so the one-second wait in startLoad is not part of the "took"
    // figure.
    clock.start();
    for (const Benchmark &benchmark : catalogue()) {
        if (options->only && *options->only != benchmark.name)
            continue;
        // Progress goes to stderr, which leaves stdout with the report alone when it is redirected
        // to a file.
        std::cerr << "tw_bench: " << benchmark.name << "..." << std::endl;
        Outcome outcome = benchmark.run(context);
        // Rows are kept even from a benchmark that failed, and the loop goes on to the next one.
        // The failures only decide the messages at the end and the exit code.
        rows.insert(rows.end(), outcome.rows.begin(), outcome.rows.end());
        failures.insert(failures.end(), outcome.failures.begin(), outcome.failures.end());
        reports.insert(reports.end(), outcome.reports.begin(), outcome.reports.end());
    }
    // Must come before the reset below, which drops the object that is asked. If bench-load went
    // away early, some figures may have been taken without it, so the run exits with 1 although
    // the table is still printed.
    if (load && !load->running())
        failures.push_back("under load: bench-load ended during the run: " + load->problem());
    // Built while `load` is still set; after the reset the note would come out empty.
    const std::string loadNote =
        load ? "\nload: " + std::to_string(*options->loadThreads) +
                   " busy threads of bench-load beside every program (app and baseline alike)"
             : "";
    load.reset();

    std::cout << "\nTidewell benchmarks: Linux figures against the engine and panel stand-ins,\n"
                 "not Windows figures with the real engine.\n"
              << "machine: " << machine << loadNote << '\n'
              << "runs: " << paceNote(options->pace) << '\n'
              << "took " << clock.elapsed() / 1000 << " s\n\n";
    printTable(std::cout, rows);
    for (const std::string &report : reports)
        std::cout << '\n' << report << '\n';
    // Flushed before the failures go to stderr, so that on a shared terminal they appear after the
    // table and not in the middle of it.
    std::cout.flush();
    for (const std::string &failure : failures)
        std::cerr << "tw_bench: could not measure " << failure << '\n';
    return failures.empty() ? 0 : 1;
}
