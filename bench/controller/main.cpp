// bench-controller-sorting: how long the UI thread is held while the
// application controller applies a 5,000-proxy profile through the engine
// stand-in, and while 5,000 delay results arrive and the 5,000 proxies of a
// group are sorted again by delay and by name (see docs/controller.md). A
// precise 5 ms timer on the UI thread measures the stalls.
#include "bench_rows.h"
#include "controller_session.h"
#include "profile_generator.h"
#include "ui_probe.h"

#include "base/process_wide.h"
#include "clash/clash_message.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "models/clash_runtime.h"
#include "models/config.h"
#include "system/pinyin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <iostream>
#include <stdexcept>

namespace tw::bench {

namespace {

// Compared with the worst run, not the median: a single run above it misses the goal.
constexpr double kStallGoalMs = 50;
// Delay results arrive in batches, one batch per event-loop turn, as the
// engine's events do.
constexpr int kResultsPerTurn = 250;

// Every run appends one value in milliseconds to each list; the stalls come from the probe, the
// other figures from a clock.
struct Figures {
    Runs applyStall, applyTime;
    Runs delayStall, delaySort;
    Runs nameStall, nameSort;
};

// `fromNs` is an earlier reading of the same clock, 0 for its start. At 12,500,000 ns, a `fromNs`
// of 2,500,000 gives 10 ms.
double msSince(const QElapsedTimer &clock, qint64 fromNs) {
    return double(clock.nsecsElapsed() - fromNs) / 1e6;
}

// Of groups equal in size the first wins. With no groups, or only empty ones, the result is a
// default-made Group.
Group largestGroup(const QList<Group> &groups) {
    Group largest;
    for (const Group &g : groups)
        if (g.all.size() > largest.all.size())
            largest = g;
    return largest;
}

// The whole style is read, changed in one field and set back, so its other settings stay as they
// were.
void useSort(AppStore &store, ProxiesSortType type) {
    ProxiesStyle style = store.config().proxiesStyle;
    style.sortType = type;
    store.proxiesStyleSetting().set(style);
}

QCoro::Task<void> measureApply(ControllerSession &session, Figures &figures) {
    UiProbe probe;
    QElapsedTimer clock;
    clock.start();
    probe.start();
    co_await session.controller().applyProfile();
    // Read before the probe stops, so that stopping it is not part of the time.
    const double total = msSince(clock, 0);
    probe.stop();
    // Checked before the figures are stored: a failed apply adds no values.
    session.throwOnFailure("the apply");
    figures.applyStall.values << probe.maxLateMs();
    figures.applyTime.values << total;
}

// 5,000 results, then the sort, with the probe over both.
QCoro::Task<void> measureSort(ControllerSession &session, ProxiesSortType type, int run,
                              Runs &stall, Runs &sortTime) {
    AppStore &store = session.store();
    ProxySelection &controller = session.proxies();
    // A copy, since the loop below gives turns to the event loop and must keep walking the same
    // list.
    const Group group = largestGroup(store.appState().groups);
    const QString url = controller.getRealTestUrl(group.testUrl);
    useSort(store, type);
    UiProbe probe;
    probe.start();
    for (qsizetype i = 0; i < group.all.size(); ++i) {
        // Every eleventh proxy, from the first, gets -1; the others get a spread of 0 to 2999 that
        // differs from run to run. Proxy 1 gets 7919 % 3000 = 1919 in run 0 and 112648 % 3000 =
        // 1648 in run 1.
        const int measured = i % 11 == 0 ? -1 : int((i * 7919 + run * 104729) % 3000);
        controller.setDelay(Delay{group.all[i].name, url, measured});
        // A group of 5,000 gives up control 20 times; one smaller than 250 never does, and all its
        // results are set in one go.
        if ((i + 1) % kResultsPerTurn == 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    // Started after the last result, so the sort time leaves out the delivery of the delays, while
    // the probe's stall covers both.
    QElapsedTimer clock;
    clock.start();
    const QList<Proxy> sorted = co_await controller.getSortProxies(group.all, group.testUrl);
    const double elapsed = msSince(clock, 0);
    probe.stop();
    if (sorted.size() != group.all.size())
        throw std::runtime_error("the sort lost proxies");
    stall.values << probe.maxLateMs();
    sortTime.values << elapsed;
}

// All runs share one session, so the engine starts once and the first apply, made inside start(),
// is not in the figures. Each later run applies over the state the previous one left.
QCoro::Task<void> measure(int proxies, int runs, Figures &figures) {
    ControllerSession session;
    const QByteArray text = QByteArray::fromStdString(generateProfile(proxies));
    co_await session.start(text);
    for (int run = 0; run < runs; ++run) {
        co_await measureApply(session, figures);
        co_await measureSort(session, ProxiesSortType::delay, run, figures.delayStall,
                             figures.delaySort);
        co_await measureSort(session, ProxiesSortType::name, run, figures.nameStall,
                             figures.nameSort);
    }
    co_await session.stop();
}

void report(int proxies, const Figures &f) {
    // The text repeats the value of kStallGoalMs; change the two together.
    const QString goal = QStringLiteral("stall <= 50 ms");
    const QString n = QString::number(proxies);
    printRow(QStringLiteral("controller: apply a %1-proxy profile (stand-in)").arg(n),
             msText(f.applyStall), goal, f.applyStall.max() <= kStallGoalMs);
    printDetail(QStringLiteral("whole apply, engine included"), msText(f.applyTime));
    printRow(QStringLiteral("controller: %1 delay results, then sorted by delay").arg(n),
             msText(f.delayStall), goal, f.delayStall.max() <= kStallGoalMs);
    printDetail(QStringLiteral("the sort, until its result"), msText(f.delaySort));
    printRow(QStringLiteral("controller: %1 delay results, then sorted by name").arg(n),
             msText(f.nameStall), goal, f.nameStall.max() <= kStallGoalMs);
    printDetail(QStringLiteral("the sort, until its result"), msText(f.nameSort));
}

// Writes through `exitCode` after suspending, so the variable must outlive the event loop, as the
// local in main() does.
QCoro::Task<void> runAll(int *exitCode) {
    const Pace pace = paceFromEnvironment();
    const int proxies = pace == Pace::smoke ? 200 : 5000;
    const int runs = pace == Pace::full ? 7 : pace == Pace::quick ? 3 : 1;
    try {
        Figures figures;
        co_await measure(proxies, runs, figures);
        report(proxies, figures);
        *exitCode = 0;
    } catch (const std::exception &e) {
        // Caught here because main() drops the task: nothing awaits it, and an exception leaving
        // it would go unreported.
        std::cerr << "bench-controller-sorting: " << e.what() << std::endl;
        *exitCode = 1;
    }
    // Reached after success and failure alike; without it app.exec() would not return.
    QCoreApplication::exit(*exitCode);
}

} // namespace

} // namespace tw::bench

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // The process-wide objects the engine link reaches, as the app's root makes them.
    tw::ProcessWideInstance<tw::l10n::MessageLookup> catalogue;
    tw::ProcessWideInstance<tw::CommonPrint> print;
    tw::ProcessWideInstance<tw::ClashMessage> messages;
    tw::ProcessWideInstance<tw::other::PinyinConverter> pinyin;
    int exitCode = 1;
    // Queued rather than called directly, so that the run begins inside app.exec(): an exit() made
    // before the loop runs has no effect.
    QTimer::singleShot(0, &app, [&exitCode] { tw::bench::runAll(&exitCode); });
    app.exec();
    // The link's objects go on a later turn (deferred.h); let them go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return exitCode;
}
