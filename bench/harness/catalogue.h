#pragma once

// Every benchmark the table has a row for, in table order. A benchmark whose
// program is not built yet still has its rows, saying what it waits for.

#include "options.h"
#include "table.h"

#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace tw::bench {

struct Context {
    QString binDir;
    QString workDir;
    Pace pace = Pace::full;
    Plan plan;
    // The harness's own environment; window programs get the same.
    QProcessEnvironment env;
};

struct Benchmark {
    std::string name; // for --only
    std::function<Outcome(const Context &)> run;
};

const std::vector<Benchmark> &catalogue();
std::vector<std::string> benchmarkNames();

// The benchmarks (defined in the *_benchmarks.cpp files).
Outcome runFirstWindow(const Context &context);
Outcome runIdleMemory(const Context &context);
Outcome runEngineLink(const Context &context);
Outcome runConnectionsList(const Context &context);
Outcome runLogFlood(const Context &context);
Outcome runRequestsList(const Context &context);
Outcome runApplyProfile(const Context &context);

// A benchmark another area builds: a program in the bin folder that does its
// own runs and prints finished rows (bench/support/figures.h).
struct OtherBenchmark {
    std::string name;
    std::string title;
    std::vector<QString> programs; // the first one found is run
    std::string needs;
};
Outcome runOtherBenchmark(const Context &context, const OtherBenchmark &benchmark);

} // namespace tw::bench
