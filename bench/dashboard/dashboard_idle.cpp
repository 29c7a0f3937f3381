// bench-dashboard-idle: what the dashboard costs while the customer only
// leaves it open. Connected (the run time ticking, traffic polled every
// second, the connect button's animations running), shown for 60 s: the
// process's CPU time, all of its threads (the engine stand-in is another
// process and not counted), as a share of one core. Then hidden, as closing
// the window to the tray does: the paint events and the timers in that time.
// Goals: at most 1 % of one core shown; hidden, no painting and no timer but
// the engine's one-second update loop.
#include "dashboard_session.h"
#include "page_bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tw::bench {

namespace {

constexpr double kShareGoal = 1;
// The one timer allowed while hidden: the engine's one-second update loop.
const QString kUpdateLoop = QStringLiteral("tw::UpdateLoop");

// Counts the paint events, by the class of the widget painted, and, by who
// owns the timer, the timer events the process's objects receive.
class EventCounter : public QObject {
public:
    int paints = 0;

    void reset() {
        paints = 0;
        m_painted.clear();
        m_timers.clear();
    }
    // The timer that ends a measured stretch: the benchmark's, not the app's.
    QTimer *stretchEnd = nullptr;

    std::map<QString, int> painted() const { return byName(m_painted); }
    std::map<QString, int> timers() const { return byName(m_timers); }

protected:
    // The filter runs inside the measured process at every event: it counts
    // by class and leaves the names to the report, so that its own share of
    // the CPU time stays small.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == stretchEnd)
            return false;
        if (event->type() == QEvent::Paint) {
            ++paints;
            ++m_painted[watched->metaObject()];
        } else if (event->type() == QEvent::Timer)
            ++m_timers[owner(watched)->metaObject()];
        return false;
    }

private:
    // A QTimer is named by the class of its parent, which says whose it is.
    static QObject *owner(QObject *object) {
        if (object->parent() && qobject_cast<QTimer *>(object))
            return object->parent();
        return object;
    }
    static std::map<QString, int> byName(const std::map<const QMetaObject *, int> &counts) {
        std::map<QString, int> named;
        for (const auto &[type, n] : counts)
            named[QString::fromLatin1(type->className())] += n;
        return named;
    }

    std::map<const QMetaObject *, int> m_painted;
    std::map<const QMetaObject *, int> m_timers;
};

struct Stretch {
    double seconds = 0;
    double cpuShare = 0; // % of one core
    int paints = 0;
    std::map<QString, int> painted;
    std::map<QString, int> timers;
};

// This process's CPU time, all of its threads (ended ones too), to the
// nanosecond: /proc's figures come in 10 ms steps, which is a sixtieth of
// the goal over the shown minute.
std::optional<double> ownCpuTimeMs() {
    timespec now{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0)
        return std::nullopt;
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs the event loop for `seconds` and measures what the process spent.
Stretch measure(double seconds, EventCounter &events) {
    const std::optional<double> cpuBefore = ownCpuTimeMs();
    events.reset();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    events.stretchEnd = &end;
    end.start(int(seconds * 1000));
    loop.exec();
    events.stretchEnd = nullptr;
    const double wallMs = double(clock.nsecsElapsed()) / 1e6;
    const std::optional<double> cpuAfter = ownCpuTimeMs();
    if (!cpuBefore || !cpuAfter)
        throw std::runtime_error("cannot read this process's CPU time");
    return {wallMs / 1000, (*cpuAfter - *cpuBefore) / wallMs * 100, events.paints, events.painted(),
            events.timers()};
}

// "<name> <count>, ..." the most frequent first, and the sum of the counts.
std::pair<QString, int> countsText(const std::map<QString, int> &counts) {
    std::vector<std::pair<int, QString>> byCount;
    int total = 0;
    for (const auto &[name, count] : counts) {
        byCount.emplace_back(count, name);
        total += count;
    }
    std::sort(byCount.begin(), byCount.end(), std::greater<>());
    QStringList parts;
    for (const auto &[count, name] : byCount)
        parts << QStringLiteral("%1 %2").arg(name).arg(count);
    return {parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", ")), total};
}

// The timer events a second, by owner, the most frequent first.
QString timerText(const Stretch &s) {
    const auto [parts, total] = countsText(s.timers);
    return QStringLiteral("%1 a second (%2)").arg(double(total) / s.seconds, 0, 'f', 1).arg(parts);
}

// Timer events of anything but the update loop.
int otherTimers(const Stretch &s) {
    int count = 0;
    for (const auto &[owner, n] : s.timers)
        if (owner != kUpdateLoop)
            count += n;
    return count;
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

// Which widgets were painted, the most often first: a frame of an animation
// that also repaints the widgets beneath it shows here.
QString paintedText(const Stretch &s) {
    return countsText(s.painted).first;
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

    EventCounter events;
    qApp->installEventFilter(&events);
    const Stretch shown = measure(shownSeconds, events);
    session.window().hide();
    settle();
    const Stretch hidden = measure(hiddenSeconds, events);
    qApp->removeEventFilter(&events);
    session.controller().throwOnFailure("idling connected");

    printRow(QStringLiteral("dashboard-idle: connected, shown %1 s (CPU of one core)")
                 .arg(shownSeconds, 0, 'f', 0),
             shareText(shown), QStringLiteral("<= 1 % of one core"), shown.cpuShare <= kShareGoal);
    printDetail(QStringLiteral("paint events while shown"), paintText(shown));
    printDetail(QStringLiteral("widgets painted while shown"), paintedText(shown));
    printDetail(QStringLiteral("timer events while shown"), timerText(shown));
    printRow(
        QStringLiteral("dashboard-idle: connected, hidden %1 s (painting, timers)")
            .arg(hiddenSeconds, 0, 'f', 0),
        paintText(hidden) +
            QStringLiteral("; %1 timer events beside the update loop's").arg(otherTimers(hidden)),
        QStringLiteral("no paint, no timer but the 1 Hz loop"),
        hidden.paints == 0 && otherTimers(hidden) == 0);
    printDetail(QStringLiteral("CPU of one core while hidden"), shareText(hidden));
    printDetail(QStringLiteral("timer events while hidden"), timerText(hidden));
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
