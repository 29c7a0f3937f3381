// tw_bench: runs the benchmarks and prints one table (scripts/bench.sh sets
// up the display, the session and the stand-ins first). Exits non-zero only
// when something could not be measured; a missed goal is a row, not an exit
// code.
#include "catalogue.h"
#include "machine.h"
#include "options.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <iostream>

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
    return "";
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    std::string error;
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
    QTemporaryDir work;
    if (!work.isValid()) {
        std::cerr << "tw_bench: cannot create a temporary folder\n";
        return 1;
    }
    Context context;
    context.binDir = options->binDir.isEmpty() ? app.applicationDirPath() : options->binDir;
    context.workDir = work.path();
    context.pace = options->pace;
    context.plan = Plan::forPace(options->pace);
    context.env = QProcessEnvironment::systemEnvironment();

    std::vector<Row> rows;
    std::vector<std::string> failures;
    std::vector<std::string> reports;
    QElapsedTimer clock;
    clock.start();
    for (const Benchmark &benchmark : catalogue()) {
        if (options->only && *options->only != benchmark.name)
            continue;
        std::cerr << "tw_bench: " << benchmark.name << "..." << std::endl;
        Outcome outcome = benchmark.run(context);
        rows.insert(rows.end(), outcome.rows.begin(), outcome.rows.end());
        failures.insert(failures.end(), outcome.failures.begin(), outcome.failures.end());
        reports.insert(reports.end(), outcome.reports.begin(), outcome.reports.end());
    }

    std::cout << "\nTidewell benchmarks: Linux figures against the engine and panel stand-ins,\n"
                 "not Windows figures with the real engine.\n"
              << "machine: " << machineLine() << '\n'
              << "runs: " << paceNote(options->pace) << '\n'
              << "took " << clock.elapsed() / 1000 << " s\n\n";
    printTable(std::cout, rows);
    for (const std::string &report : reports)
        std::cout << '\n' << report << '\n';
    std::cout.flush();
    for (const std::string &failure : failures)
        std::cerr << "tw_bench: could not measure " << failure << '\n';
    return failures.empty() ? 0 : 1;
}
