// bench-dashboard-idle: what the dashboard costs while the customer only
// leaves it open. Connected (the run time ticking, traffic polled every
// second, the connect button's animations running), shown for 60 s: the
// process's CPU time, all of its threads (the engine stand-in is another
// process and not counted), as a share of one core. Then hidden, as closing
// the window to the tray does: the paint events in that time. Goals: at most
// 5 % of one core shown; no painting hidden.
#include "dashboard_session.h"
#include "page_bench.h"
#include "proc_stats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <unistd.h>

#include <stdexcept>

namespace tw::bench {

namespace {

constexpr double kShareGoal = 5;

class PaintCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

struct Stretch {
    double seconds = 0;
    double cpuShare = 0; // % of one core
    int paints = 0;
};

// Runs the event loop for `seconds` and measures what the process spent.
Stretch measure(double seconds, PaintCounter &paints) {
    const std::optional<double> cpuBefore = cpuTimeMs(getpid());
    paints.count = 0;
    QElapsedTimer clock;
    clock.start();
    pump(int(seconds * 1000));
    const double wallMs = double(clock.nsecsElapsed()) / 1e6;
    const std::optional<double> cpuAfter = cpuTimeMs(getpid());
    if (!cpuBefore || !cpuAfter)
        throw std::runtime_error("cannot read this process's CPU time");
    return {wallMs / 1000, (*cpuAfter - *cpuBefore) / wallMs * 100, paints.count};
}

QString shareText(const Stretch &s) {
    return QStringLiteral("%1 % (%2 ms CPU in %3 s)")
        .arg(s.cpuShare, 0, 'f', 2)
        .arg(s.cpuShare * s.seconds * 10, 0, 'f', 0)
        .arg(s.seconds, 0, 'f', 1);
}

QString paintText(const Stretch &s) {
    return QStringLiteral("%1 paint events (%2 a second)")
        .arg(s.paints)
        .arg(double(s.paints) / s.seconds, 0, 'f', 1);
}

int run() {
    const Pace pace = paceFromEnvironment();
    const int proxies = pace == Pace::smoke ? 200 : 5000;
    const double shownSeconds = pace == Pace::full ? 60 : pace == Pace::quick ? 10 : 1;
    const double hiddenSeconds = pace == Pace::full ? 30 : pace == Pace::quick ? 5 : 1;
    const int settleMs = pace == Pace::full ? 5000 : pace == Pace::quick ? 2000 : 200;

    DashboardSession session(proxies);
    session.showPage();
    session.connect();
    pump(settleMs); // the start-up's loads and the page's first frames are not idling

    PaintCounter paints;
    qApp->installEventFilter(&paints);
    const Stretch shown = measure(shownSeconds, paints);
    session.window().hide();
    settle();
    const Stretch hidden = measure(hiddenSeconds, paints);
    qApp->removeEventFilter(&paints);
    session.controller().throwOnFailure("idling connected");

    printRow(QStringLiteral("dashboard-idle: connected, shown %1 s (CPU of one core)")
                 .arg(shownSeconds, 0, 'f', 0),
             shareText(shown), QStringLiteral("<= 5 % of one core"), shown.cpuShare <= kShareGoal);
    printDetail(QStringLiteral("paint events while shown"), paintText(shown));
    printRow(QStringLiteral("dashboard-idle: connected, hidden %1 s (painting)")
                 .arg(hiddenSeconds, 0, 'f', 0),
             paintText(hidden), QStringLiteral("no paint event"), hidden.paints == 0);
    printDetail(QStringLiteral("CPU of one core while hidden"), shareText(hidden));
    return 0;
}

} // namespace

} // namespace tw::bench

int main(int argc, char **argv) {
    // Drawn on the display when there is one (the harness runs Xvfb), with
    // the animations the customer sees.
    return tw::bench::runPageBench("bench-dashboard-idle", argc, argv, tw::bench::run,
                                   {.reducedMotion = false, .onDisplay = true});
}
