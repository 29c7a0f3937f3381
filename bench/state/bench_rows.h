#pragma once

// What the benchmark programs print: one table row per line, seven cells
// separated by tabs ("row", benchmark, app, baseline, ratio, goal, result),
// and the pace the harness asks for.

#include "pace.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

namespace tw::bench {

// TIDEWELL_BENCH_PACE: "quick", "smoke", anything else full.
Pace paceFromEnvironment();

struct Runs {
    QList<double> values; // milliseconds
    double median() const;
    double min() const;
    double max() const;
};

// The time since `timer` started, in milliseconds.
inline double msSince(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// "12.3 ms (10.1-15.0)": the median, then the smallest and largest run.
QString msText(const Runs &runs);

void printRow(const QString &benchmark, const QString &app, const QString &goal, bool met);
// A row set against a baseline of the same kind: both figures and the ratio
// of their medians ("1.25x").
void printCompared(const QString &benchmark, const Runs &app, const Runs &baseline,
                   const QString &goal, bool met);
void printDetail(const QString &benchmark, const QString &app);
// A row given cell by cell; an empty cell prints as "-" (a row without a goal
// has no result).
void printTableRow(const QString &benchmark, const QString &app, const QString &baseline,
                   const QString &ratio, const QString &goal, const QString &result);

} // namespace tw::bench
