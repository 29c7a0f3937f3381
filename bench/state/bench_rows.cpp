#include "bench_rows.h"

#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace tw::bench {

Pace paceFromEnvironment() {
    const QByteArray pace = qgetenv("TIDEWELL_BENCH_PACE");
    if (pace == "quick")
        return Pace::quick;
    if (pace == "smoke")
        return Pace::smoke;
    return Pace::full;
}

double Runs::median() const {
    if (values.isEmpty())
        return 0;
    QList<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const qsizetype n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

double Runs::min() const {
    return values.isEmpty() ? 0 : *std::min_element(values.begin(), values.end());
}

double Runs::max() const {
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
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
    std::fflush(stdout);
}
} // namespace

void printRow(const QString &benchmark, const QString &app, const QString &goal, bool met) {
    printLine({benchmark, app, QStringLiteral("-"), QStringLiteral("-"), goal,
               met ? QStringLiteral("met") : QStringLiteral("not met")});
}

void printDetail(const QString &benchmark, const QString &app) {
    printLine({QStringLiteral("  ") + benchmark, app, QStringLiteral("-"), QStringLiteral("-"),
               QStringLiteral("-"), QStringLiteral("-")});
}

} // namespace tw::bench
