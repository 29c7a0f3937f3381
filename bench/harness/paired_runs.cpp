/*
 * Runs a program in turns with the app's and the baseline's arguments and condenses the figures it
 * prints. runPaired stores one Figures per measured run in two lists, from which summaryOf and
 * totalOf pick a single key. Callers check `failure` before they use the lists, since a failed
 * series leaves them partly filled.
 */
#include "paired_runs.h"

#include "process_runner.h"

#include <QFileInfo>

namespace tw::bench {

namespace {

// One run; a run that printed no figure at all did not measure either.
bool runOnce(const QString &program, const QStringList &args, const Context &context, int timeoutMs,
             std::vector<Figures> *into, std::string &failure) {
    const RunResult result = runToEnd(program, args, context.env, timeoutMs);
    Figures figures = parseFigures(result.out);
    if (!result.ok || figures.empty()) {
        failure = QFileInfo(program).fileName().toStdString() + " " + args.join(' ').toStdString() +
                  ": " + (result.ok ? std::string("printed no figures") : result.problem);
        return false;
    }
    if (into)
        into->push_back(std::move(figures));
    return true;
}

} // namespace

PairedRuns runPaired(const Context &context, const QString &program, const QStringList &appArgs,
                     const QStringList &baselineArgs, int runs, int timeoutMs) {
    PairedRuns paired;
    // Warm-up figures are dropped through the null list, but a warm-up that fails still ends the
    // series.
    if (context.plan.warmUp &&
        (!runOnce(program, appArgs, context, timeoutMs, nullptr, paired.failure) ||
         !runOnce(program, baselineArgs, context, timeoutMs, nullptr, paired.failure)))
        return paired;
    for (int i = 0; i < runs; ++i) {
        // If the baseline run fails, `app` already holds one entry more than `baseline`.
        if (!runOnce(program, appArgs, context, timeoutMs, &paired.app, paired.failure) ||
            !runOnce(program, baselineArgs, context, timeoutMs, &paired.baseline, paired.failure))
            return paired;
    }
    return paired;
}

Summary summaryOf(const std::vector<Figures> &runs, const std::string &key) {
    std::vector<double> values;
    for (const Figures &f : runs) {
        const auto it = f.find(key);
        if (it != f.end())
            values.push_back(it->second);
    }
    return summarize(values);
}

// A run without the key adds nothing, so a missing "received" lowers the total and shows up as
// lost items.
double totalOf(const std::vector<Figures> &runs, const std::string &key) {
    double total = 0;
    for (const Figures &f : runs) {
        const auto it = f.find(key);
        if (it != f.end())
            total += it->second;
    }
    return total;
}

} // namespace tw::bench
