// bench-server-sheet: how long the UI thread is held while the dashboard's
// server sheet opens on a group of 5,000 proxies (the proxies view built and
// drawn) and while the sheet's latency test runs over that group through the
// engine stand-in, each delay drawn as it arrives. A precise 5 ms timer
// measures the stalls. Goals: every frame within 16 ms (no stall over
// 16 ms) and the sheet open and drawn within 16 ms.
#include "dashboard_session.h"
#include "page_bench.h"
#include "ui_probe.h"

#include "controller/app_controller.h"
#include "controller/proxy_selection.h"
#include "models/clash_runtime.h"
#include "providers/app_store.h"
#include "providers/delay_data_source.h"
#include "tabs/dashboard/dashboard_tab.h"
#include "tabs/dashboard/server_selector.h"
#include "widgets/icons.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLocale>
#include <QWidget>

#include <stdexcept>

namespace tw::bench {

namespace {

// A frame: no stall, and the sheet drawn, within 16 ms.
constexpr double kFrameGoalMs = 16;

double msSince(const QElapsedTimer &clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

// The proxies of `group` with a result (not the "under test" mark) under the
// URL the test used: a test that reached only part of the group measured too little.
int testedProxies(AppStore &store, ProxySelection &controller, const QString &group) {
    for (const Group &g : store.groups().get()) {
        if (g.name != group)
            continue;
        const DelayDataSource &delays = store.delayDataSource();
        const QString url = controller.getRealTestUrl(g.testUrl);
        int tested = 0;
        for (const Proxy &proxy : g.all) {
            const std::optional<int> delay = delays.value(url, proxy.name);
            tested += delay.has_value() && *delay != 0;
        }
        return tested;
    }
    return 0;
}

int run() {
    const Pace pace = paceFromEnvironment();
    const int proxies = pace == Pace::smoke ? 200 : 5000;
    const int rounds = pace == Pace::full ? 5 : pace == Pace::quick ? 2 : 1;
    DashboardSession session(proxies);
    session.showPage();
    // The customer taps the selector on a dashboard that has loaded: the
    // page's first fetches and frames, and the stand-in's demo notice (shown
    // and closed), are the dashboard's and not the sheet's.
    pump(pace == Pace::full ? 3000 : pace == Pace::quick ? 1000 : 200);
    ServerSelector *selector = session.page().serverSelector();

    Runs stalls, openStalls, testStalls, opens, tests;
    UiProbe probe;
    for (int round = 0; round < rounds; ++round) {
        // Opening: the tap, the proxies view built and the sheet drawn.
        probe.start();
        QElapsedTimer clock;
        clock.start();
        selector->onTapped();
        ServerSheet *sheet = nullptr;
        if (!waitFor([&] { return (sheet = selector->openSheet()) && sheet->isVisible(); }, 30000))
            throw std::runtime_error("the server sheet did not open");
        settle();
        session.window().repaint();
        opens.values << msSince(clock);
        pump(20);
        probe.stop();
        openStalls.values << probe.maxLateMs();

        // The latency test of the group the sheet shows.
        probe.start();
        clock.restart();
        sheet->latencyButton()->click();
        if (!waitFor([sheet] { return sheet->message() && sheet->message()->type == 1; }, 300000))
            throw std::runtime_error("the latency test did not complete");
        session.window().repaint();
        tests.values << msSince(clock);
        pump(20);
        probe.stop();
        testStalls.values << probe.maxLateMs();
        stalls.values << std::max(openStalls.values.last(), testStalls.values.last());

        sheet->closeButton()->click();
        // Outside an event loop a closed sheet's deletion waits to be sent.
        if (!waitFor(
                [selector] {
                    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    return !selector->openSheet();
                },
                10000))
            throw std::runtime_error("the server sheet did not close");
        settle();
    }
    session.controller().throwOnFailure("the latency test");
    const int tested = testedProxies(session.controller().store(), session.controller().proxies(),
                                     QString::fromLatin1(kAllProxiesGroup));
    if (tested < proxies)
        throw std::runtime_error("the latency test measured " + std::to_string(tested) + " of " +
                                 std::to_string(proxies) + " proxies");
    const QString count = QLocale(QLocale::English).toString(proxies);
    printRow(QStringLiteral("server-sheet: %1-proxy group, open and latency test (longest stall)")
                 .arg(count),
             msText(stalls), QStringLiteral("stall <= 16 ms"), stalls.max() <= kFrameGoalMs);
    printRow(QStringLiteral("server-sheet: time to open the sheet (tap to drawn)"), msText(opens),
             QStringLiteral("<= 16 ms"), opens.max() <= kFrameGoalMs);
    printDetail(QStringLiteral("longest stall while opening"), msText(openStalls));
    printDetail(QStringLiteral("longest stall during the latency test"), msText(testStalls));
    printDetail(QStringLiteral("latency test of %1 proxies").arg(count), msText(tests));
    return 0;
}

} // namespace

} // namespace tw::bench

int main(int argc, char **argv) {
    return tw::bench::runPageBench("bench-server-sheet", argc, argv, tw::bench::run);
}
