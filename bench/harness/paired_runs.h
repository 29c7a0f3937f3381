#pragma once

// Runs of one program in two settings (the app and its baseline), taken in
// turns so that drift of the machine hits both alike.

#include "catalogue.h"
#include "figures.h"
#include "stats.h"

#include <QStringList>

#include <string>
#include <vector>

namespace tw::bench {

struct PairedRuns {
    std::vector<Figures> app;
    std::vector<Figures> baseline;
    // Empty when every run measured; else what failed first.
    std::string failure;
};

// `runs` of each, alternating app and baseline, after one unmeasured run of
// each when the plan asks for a warm-up. Stops at the first failure.
PairedRuns runPaired(const Context &context, const QString &program, const QStringList &appArgs,
                     const QStringList &baselineArgs, int runs, int timeoutMs);

// The summary of one figure over the runs (runs without it are left out).
Summary summaryOf(const std::vector<Figures> &runs, const std::string &key);
// The sum of one figure over the runs.
double totalOf(const std::vector<Figures> &runs, const std::string &key);

} // namespace tw::bench
