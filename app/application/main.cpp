// Tidewell's entry point. The engine-hosting mode ("--engine-host") is asked
// first and touches nothing else; the normal path never loads the engine
// library. Then: the termination signals caught, the composition root, the
// lock (a second copy forwards its app link and ends), a leftover system
// proxy put back, the engine link preloaded, the settings loaded, the window
// and the root object started.

#include "application/app_session.h"
#include "application/engine_host_environment.h"
#include "application/launch.h"
#include "application/startup_warm_up.h"
#include "base/process_wide.h"
#include "clash/clash_core.h"
#include "common/error_text.h"
#include "inproc/service_entry.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "platform/loader_tables.h"
#include "root/app_root.h"
#include "shell/app_links.h"
#include "shell/app_routes.h"
#include "shell/termination_signals.h"
#include "system/preferences.h"
#include "system/proxy_plugin.h"
#include "system/single_instance_lock.h"

#include <QApplication>
#include <QScopeGuard>
#include <QThreadPool>
#include <QTimer>

#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr int kIdlePoolThreadMs = 3000;
// What the main thread allocates up to the first frame, about 2 MiB.
constexpr std::size_t kStartupHeapBytes = 2 * 1024 * 1024;

// glibc gives the free top of a worker thread's heap back only when it is
// larger than the trim threshold (malloc_trim leaves it alone), and it
// raises that threshold to twice the largest block freed so far: after one
// decoded picture, megabytes that a worker freed stayed with the app for
// good. A fixed threshold keeps that from happening.
void keepHeapTrimThresholdFixed() {
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 512 * 1024);
#endif
}

// glibc gives each new thread a heap of its own (up to eight per core), and
// a heap stays after its thread ends with the blocks that thread left
// behind and its partly used pages. The app's threads come and go (the
// shared pool's, the toolkit's, the network's, the font warm-up): two heaps
// keep about 200 kB less at idle, and none of these threads allocates in a
// loop for long.
void shareThreadHeaps() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 2);
#endif
}

[[nodiscard]] QCoro::Task<void> startApp(std::unique_ptr<tw::AppSession> &session,
                                         tw::AppLinkServer &links, tw::PendingLeave &leave,
                                         std::optional<QString> ownLink) {
    tw::StartupLoader loader(tw::preferences());
    QCoro::Task<tw::StartupResult> loading = loader.load();
    tw::StartupResult startup = co_await loading;
    session = std::make_unique<tw::AppSession>(std::move(startup), links, std::move(ownLink));
    tw::AppSession *made = session.get();
    // A signal that came during the start-up ends the app now, the exit
    // sequence included.
    if (!leave.arm([made](int number) { made->leaveOnSignal(number); }))
        session->start();
}

[[nodiscard]] QCoro::Task<void> launch(tw::LaunchSteps steps) {
    try {
        QCoro::Task<void> launching = tw::launchAfterLock(std::move(steps));
        co_await launching;
    } catch (...) {
        tw::commonPrint().log(QStringLiteral("start-up failed: ") +
                              tw::describeError(std::current_exception()));
        QCoreApplication::exit(1);
    }
}

} // namespace

int main(int argc, char **argv) {
    keepHeapTrimThresholdFixed();
    // The loader is done with them before `main`.
    const tw::platform::Result<std::size_t> relocations = tw::platform::releaseAppliedRelocations();
    if (const auto code = tw::runSecondEntryIfAsked(argc, argv, tw::makeEngineHostRoot))
        return *code;
    // Before the app's first thread; the engine's host keeps glibc's rule.
    shareThreadHeaps();
    // From here on SIGTERM, SIGINT and SIGHUP wait for the exit sequence.
    tw::TerminationSignals::catchEarly();

    // The start-up's heap grows in one step; while the toolkit's start
    // spends its time on the display connection, a thread maps that heap
    // and loads the font configuration.
    const tw::platform::HeapRange startupHeap = tw::platform::growStartupHeap(kStartupHeapBytes);
    tw::platform::SideThread warmUp = tw::startStartupWarmUp(startupHeap);
    QApplication app(argc, argv);
    const auto joinWarmUp = qScopeGuard([&warmUp] {
        if (warmUp.joinable())
            warmUp.join();
    });
    QApplication::setApplicationName(QStringLiteral("Tidewell"));
    QApplication::setApplicationVersion(QStringLiteral(TIDEWELL_VERSION));
    // Hiding the window leaves the app in the tray; leaving is handleExit's.
    QApplication::setQuitOnLastWindowClosed(false);
    // Work handed to the shared pool comes in bursts; an idle app in the
    // tray keeps none of its threads (30 s by default).
    QThreadPool::globalInstance()->setExpiryTimeout(kIdlePoolThreadMs);

    tw::AppRoot root;
    if (!relocations)
        tw::commonPrint().log(QStringLiteral("relocation records kept in memory: ") +
                              QString::fromStdString(relocations.error()));
    tw::AppLinkServer links;
    std::unique_ptr<tw::AppSession> session;
    tw::PendingLeave leave;
    tw::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &tw::TerminationSignals::terminationRequested, &app,
                     [&leave](int number) { leave.request(number); });
    terminationSignals.install();

    const QStringList arguments = app.arguments();
    tw::LaunchSteps steps;
    steps.acquireLock = [] { return tw::singleInstanceLock().acquire(); };
    steps.handOver = [&arguments](bool holdsLock) {
        return tw::handOverToRunningCopy(holdsLock, arguments);
    };
    steps.clearLeftoverProxy = []() -> QCoro::Task<void> {
        QCoro::Task<tw::LeftoverProxy> clearing = tw::proxy().clearLeftoverProxy();
        co_await clearing;
    };
    steps.preloadEngine = []() -> QCoro::Task<void> {
        QCoro::Task<bool> preloading = tw::clashCore().preload();
        if (!co_await preloading)
            tw::commonPrint().log(QStringLiteral("the engine link did not start listening"));
    };
    steps.startApp = [&session, &links, &leave, &arguments] {
        return startApp(session, links, leave, tw::appLinkFromArguments(arguments));
    };

    // The app-link server listens after the first frame (AppSession); a
    // second copy started meanwhile keeps trying until it does.
    if (const auto code = tw::takeLockOrHandOver(steps))
        return *code;

    QTimer::singleShot(
        0, &app, [&steps] { tw::spawnLogged(launch(steps), QStringLiteral("the start-up")); });
    const int code = app.exec();
    session.reset();
    return code;
}
