// bench-state-core: how long the UI thread is held by the state core under
// the two loads of the proxies page (see docs/state.md).
#include "bench_rows.h"
#include "delay_bench.h"
#include "groups_bench.h"

#include <QCoreApplication>

namespace {

// The same limit is spelled out in the `goal` text below; change both together.
constexpr double kStallGoalMs = 50;

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    using namespace tw::bench;
    const Pace pace = paceFromEnvironment();
    const int proxies = pace == Pace::smoke ? 200 : 5000;
    // Full and quick share the load of 5000 proxies and differ in the number of runs, 7 against 3.
    const int runs = pace == Pace::full ? 7 : pace == Pace::quick ? 3 : 1;
    const QString goal = QStringLiteral("stall <= 50 ms");

    const DelayFigures delays = measureDelays(proxies, runs);
    // One arg() call fills both %1 markers. The goal is judged by the maximum, so a single slow
    // run misses it.
    printRow(QStringLiteral("state: %1 delay results, %1 delay members watched").arg(proxies),
             msText(delays.longestEvent), goal, delays.longestEvent.max() <= kStallGoalMs);
    printDetail(QStringLiteral("all results, one event each, end to end"), msText(delays.stream));
    printRow(QStringLiteral("state: %1 delay results in one event-loop turn").arg(proxies),
             msText(delays.burst), goal, delays.burst.max() <= kStallGoalMs);

    const GroupFigures groups = measureGroups(proxies, runs);
    printRow(QStringLiteral("state: %1-proxy group list, every derived state watched").arg(proxies),
             msText(groups.reassign), goal, groups.reassign.max() <= kStallGoalMs);
    printDetail(QStringLiteral("first assignment over an empty list"), msText(groups.firstAssign));
    // A missed goal shows in the printed row and does not change the exit code.
    return 0;
}
