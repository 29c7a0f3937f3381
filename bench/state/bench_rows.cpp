/*
 * Turns lists of millisecond samples into text and writes benchmark results to stdout as
 * tab-separated rows. The figures of a Runs are summarized afresh from a copy of its values on
 * each call, so nothing is cached when values grow. The four row printers arrange their cells and
 * hand them to one writer, which adds the leading "row" cell and the newline; cells are not
 * escaped, so they must hold no tab or newline.
 */
#include "bench_rows.h"

#include "stats.h"

#include <QTextStream>

#include <cstdio>

namespace tw::bench {

Pace paceFromEnvironment() {
    return paceNamed(qgetenv("TIDEWELL_BENCH_PACE").toStdString());
}

namespace {
Summary summaryOf(const QList<double> &values) {
    return summarize(std::vector<double>(values.begin(), values.end()));
}
} // namespace

double Runs::median() const {
    return summaryOf(values).median;
}

double Runs::min() const {
    return summaryOf(values).min;
}

double Runs::max() const {
    return summaryOf(values).max;
}

QString msText(const Runs &runs) {
    return QStringLiteral("%1 ms (%2-%3)")
        .arg(runs.median(), 0, 'f', 2)
        .arg(runs.min(), 0, 'f', 2)
        .arg(runs.max(), 0, 'f', 2);
}

namespace {
void printLine(const QStringList &cells) {
    const QByteArray line = (QStringLiteral("row\t") + cells.join(u'\t') + u'\n').toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // A piped stdout is block buffered, so without the flush a reader would get rows late.
    std::fflush(stdout);
}
} // namespace

void printRow(const QString &benchmark, const QString &app, const QString &goal, bool met) {
    printLine({benchmark, app, QStringLiteral("-"), QStringLiteral("-"), goal,
               met ? QStringLiteral("met") : QStringLiteral("not met")});
}

void printCompared(const QString &benchmark, const Runs &app, const Runs &baseline,
                   const QString &goal, bool met) {
    // Medians of 5 ms against 4 ms print "1.25x"; a baseline median of zero prints "0.00x" instead
    // of dividing by it.
    const double ratio = baseline.median() > 0 ? app.median() / baseline.median() : 0;
    printLine({benchmark, msText(app), msText(baseline),
               QString::number(ratio, 'f', 2) + QStringLiteral("x"), goal,
               met ? QStringLiteral("met") : QStringLiteral("not met")});
}

void printDetail(const QString &benchmark, const QString &app) {
    // The four dashes keep a detail at seven cells.
    printLine({QStringLiteral("  ") + benchmark, app, QStringLiteral("-"), QStringLiteral("-"),
               QStringLiteral("-"), QStringLiteral("-")});
}

void printTableRow(const QString &benchmark, const QString &app, const QString &baseline,
                   const QString &ratio, const QString &goal, const QString &result) {
    QStringList cells = {benchmark, app, baseline, ratio, goal, result};
    for (QString &cell : cells)
        if (cell.isEmpty())
            cell = QStringLiteral("-");
    printLine(cells);
}

} // namespace tw::bench
