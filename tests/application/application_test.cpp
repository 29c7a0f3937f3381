// The app's start-up order, the exit sequence, the periodic tasks and the
// system-proxy manager, with stand-ins for the lock, the engine and the
// system proxy. Timers are fired by the tests, never waited for.
#include "event_loop.h"
#include "fake_page_clock.h"
#include "l10n/message_lookup.h"
#include "process_wide_environment.h"
#include "run_task.h"

#include "application/exit_sequence.h"
#include "application/launch.h"
#include "application/periodic_tasks.h"
#include "common/completer.h"
#include "log/common_print.h"
#include "manager/proxy_manager.h"
#include "models/app_state.h"
#include "platform/system_proxy.h"
#include "providers/app_store.h"
#include "system/proxy_plugin.h"
#include "widgets/theme.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <utility>

namespace tw {
namespace {

const auto *const kApplicationTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::ProcessWideEnvironment<l10n::MessageLookup, CommonPrint, Theme>);

using test::drainEvents;

using namespace std::chrono_literals;
using Millis = ExitSequence::Millis;

// The lines CommonPrint logs while it lives.
struct LoggedLines {
    QStringList lines;
    QObject watcher;
    LoggedLines() {
        QObject::connect(&commonPrint(), &CommonPrint::logged, &watcher,
                         [this](const QString &line) { lines << line; });
    }
};

ExitSequence::Step step(QStringList &log, const QString &name, bool fails = false) {
    return {name, 1000ms, [&log, name, fails]() -> QCoro::Task<void> {
                log << name;
                if (fails)
                    throw std::runtime_error("broken " + name.toStdString());
                co_return;
            }};
}

TEST(ExitSequenceTest, AFailingStepDoesNotStopTheNextAndItRunsOnce) {
    QStringList log;
    LoggedLines logged;
    int left = 0;
    ExitSequence exit({step(log, "proxy"), step(log, "save", true), step(log, "engine"),
                       step(log, "tray", true), step(log, "processes")},
                      [&left] { ++left; });
    test::runTask(exit.run());
    EXPECT_EQ(log, QStringList({"proxy", "save", "engine", "tray", "processes"}));
    // Each failure's line names its step.
    EXPECT_EQ(logged.lines, QStringList({"[Client] 退出过程中发生错误: save: broken save",
                                         "[Client] 退出过程中发生错误: tray: broken tray"}));
    EXPECT_EQ(left, 1);
    test::runTask(exit.run()); // the tray's exit after a signal's: nothing more
    EXPECT_EQ(log.size(), 5);
    EXPECT_EQ(left, 1);
}

// Steps that take time on a clock the test moves: each records when it
// started and when it ended ("<name> <ms>" and "<name> ended <ms>"), and one
// without a duration waits until the test releases it.
struct TimedSteps {
    test::FakePageClock clock;
    QStringList log;
    QList<Completer<bool>> held;

    ExitSequence::Step make(const QString &name, Millis budget, std::optional<Millis> takes) {
        return {name, budget, [this, name, takes]() -> QCoro::Task<void> {
                    log << QStringLiteral("%1 %2").arg(name).arg(clock.now().count());
                    Completer<bool> done;
                    if (takes)
                        clock.after(*takes, [done]() mutable { done.complete(true); });
                    else
                        held << done;
                    QCoro::Task<bool> waiting = done.future();
                    co_await waiting;
                    log << QStringLiteral("%1 ended %2").arg(name).arg(clock.now().count());
                }};
    }
    // Lets every held step end now.
    void release() {
        for (Completer<bool> &step : held)
            step.complete(true);
        held.clear();
    }
};

// A step that runs out of its budget is named in the log and the next one
// starts then; one that ends in time starts the next at once. The steps that
// ran out end later without changing anything, and nothing leaves twice.
TEST(ExitSequenceTest, AStepThatRunsOutOfItsBudgetIsNamedAndTheNextStarts) {
    TimedSteps steps;
    LoggedLines logged;
    QStringList left;
    ExitSequence exit(
        {steps.make("proxy", 2000ms, std::nullopt), steps.make("save", 500ms, 100ms),
         steps.make("engine", 400ms, 600ms), steps.make("tray", 200ms, 0ms)},
        [&] { left << QString::number(steps.clock.now().count()); }, &steps.clock);
    auto running = exit.run();
    steps.clock.advance(1999ms);
    EXPECT_EQ(steps.log, QStringList({"proxy 0"}));
    steps.clock.advance(1ms);
    EXPECT_EQ(steps.log, QStringList({"proxy 0", "save 2000"}));
    steps.clock.advance(5000ms);
    EXPECT_EQ(steps.log, QStringList({"proxy 0", "save 2000", "save ended 2100", "engine 2100",
                                      "tray 2500", "tray ended 2500", "engine ended 2700"}));
    EXPECT_EQ(left, QStringList({"2500"}));
    EXPECT_EQ(logged.lines,
              QStringList({"[Client] exit step \"proxy\" ran out of its 2000 ms; going on",
                           "[Client] exit step \"engine\" ran out of its 400 ms; going on"}));
    steps.release(); // the proxy step ends long after the app left
    EXPECT_EQ(steps.log.last(), "proxy ended 7000");
    EXPECT_EQ(left.size(), 1);
    EXPECT_EQ(logged.lines.size(), 2);
}

// The whole exit is bounded: steps each within their budgets but together
// longer than the bound leave at the bound, naming the step under way; the
// steps after it never start. Steps within their budgets log nothing.
TEST(ExitSequenceTest, TheBoundLeavesDuringTheStepUnderWayAndNamesIt) {
    EXPECT_EQ(ExitSequence::kBound, 3000ms);
    struct Case {
        const char *what;
        bool waitForTheRun; // runAndWait's nested loop instead of run()
    };
    for (const Case &c : {Case{"run", false}, Case{"run and wait", true}}) {
        SCOPED_TRACE(c.what);
        TimedSteps steps;
        LoggedLines logged;
        int left = 0;
        ExitSequence exit(
            {steps.make("proxy", 2000ms, 1500ms), steps.make("save", 2000ms, 1000ms),
             steps.make("engine", 2000ms, 1000ms), steps.make("tray", 200ms, 0ms)},
            [&left] { ++left; }, &steps.clock);
        std::optional<QCoro::Task<void>> running;
        if (c.waitForTheRun)
            // The nested loop turns until the bound; the clock is moved from
            // inside it.
            QTimer::singleShot(0, &exit, [&steps] {
                steps.clock.advance(2999ms);
                EXPECT_EQ(steps.log.size(), 5) << steps.log.join(", ").toStdString();
                steps.clock.advance(1ms);
            });
        if (c.waitForTheRun)
            exit.runAndWait();
        else {
            running.emplace(exit.run());
            steps.clock.advance(2999ms);
            EXPECT_EQ(left, 0);
            steps.clock.advance(1ms);
        }
        EXPECT_EQ(left, 1);
        EXPECT_TRUE(exit.left());
        EXPECT_EQ(logged.lines,
                  QStringList({"[Client] exit watchdog: leaving after 3000 ms, before \"engine\" "
                               "ended"}));
        steps.clock.advance(10000ms);
        EXPECT_EQ(steps.log, QStringList({"proxy 0", "proxy ended 1500", "save 1500",
                                          "save ended 2500", "engine 2500", "engine ended 3500"}));
        EXPECT_EQ(left, 1);
        EXPECT_EQ(logged.lines.size(), 1);
    }
}

// Steps that finish only in later turns of the event loop: waiting for the
// run returns after all of them and the leave, whether it started the run
// or the run was already under way (the end of the session).
TEST(ExitSequenceTest, WaitingForTheRunReturnsOnlyOnceTheAppHasLeft) {
    for (bool startedBefore : {false, true}) {
        SCOPED_TRACE(startedBefore);
        QStringList log;
        const auto later = [&log](const QString &name) -> ExitSequence::Step {
            return {name, 1000ms, [&log, name]() -> QCoro::Task<void> {
                        QTimer turn;
                        turn.setSingleShot(true);
                        turn.start(0);
                        co_await qCoro(&turn, &QTimer::timeout);
                        log << name;
                    }};
        };
        ExitSequence exit({later("proxy"), later("save"), later("engine")},
                          [&log] { log << "left"; });
        std::optional<QCoro::Task<void>> running;
        if (startedBefore)
            running.emplace(exit.run());
        exit.runAndWait();
        EXPECT_EQ(log, QStringList({"proxy", "save", "engine", "left"}));
        exit.runAndWait(); // already left: returns at once
        EXPECT_EQ(log.size(), 4);
    }
}

struct LaunchRecord {
    QStringList steps;
    LaunchSteps make(bool lockFree, std::optional<int> handOverCode) {
        LaunchSteps s;
        s.acquireLock = [this, lockFree] {
            steps << "lock";
            return lockFree;
        };
        s.handOver = [this, handOverCode](bool holds) {
            steps << (holds ? "listen" : "forward");
            return holds ? std::nullopt : handOverCode;
        };
        s.clearLeftoverProxy = [this]() -> QCoro::Task<void> {
            steps << "clear proxy";
            co_return;
        };
        s.preloadEngine = [this]() -> QCoro::Task<void> {
            steps << "engine";
            co_return;
        };
        s.startApp = [this]() -> QCoro::Task<void> {
            steps << "app";
            co_return;
        };
        return s;
    }
};

TEST(LaunchTest, TheLockComesBeforeTheProxyAndTheEngine) {
    LaunchRecord first;
    const LaunchSteps steps = first.make(true, 0);
    EXPECT_FALSE(takeLockOrHandOver(steps).has_value());
    test::runTask(launchAfterLock(steps));
    EXPECT_EQ(first.steps, QStringList({"lock", "listen", "clear proxy", "engine", "app"}));
}

TEST(LaunchTest, ASecondCopyForwardsAndStartsNoEngine) {
    LaunchRecord second;
    const LaunchSteps steps = second.make(false, 0);
    EXPECT_EQ(takeLockOrHandOver(steps), 0);
    EXPECT_EQ(second.steps, QStringList({"lock", "forward"}));
}

TEST(LaunchTest, ASignalDuringTheStartUpLeavesOnceTheAppIsMade) {
    struct Case {
        const char *name;
        QList<int> before, after; // signals before and after the app is made
        bool starts;
        QList<int> leaves;
    };
    const Case cases[] = {
        {"no signal", {}, {}, true, {}},
        {"one during the start-up", {15}, {}, false, {15}},
        {"two during the start-up", {2, 15}, {}, false, {2}},
        {"one once running", {}, {1}, true, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PendingLeave pending;
        QList<int> leaves;
        for (int number : c.before)
            pending.request(number);
        EXPECT_TRUE(leaves.isEmpty()); // nothing to leave through yet
        const bool left = pending.arm([&leaves](int number) { leaves << number; });
        EXPECT_EQ(!left, c.starts);
        for (int number : c.after)
            pending.request(number);
        EXPECT_EQ(leaves, c.leaves);
    }
}

TEST(PeriodicTasksTest, EachTaskArmsAgainOnlyAfterItsWork) {
    int frames = 0, groups = 0, profiles = 0;
    PeriodicTasks::Work work;
    work.nextFrame = [&frames]() -> QCoro::Task<void> {
        ++frames;
        co_return;
    };
    work.updateGroups = [&groups] { ++groups; };
    work.updateProfiles = [&profiles]() -> QCoro::Task<void> {
        ++profiles;
        co_return;
    };
    PeriodicTasks tasks(work);
    EXPECT_EQ(tasks.groupTimer().interval(), 20000);
    EXPECT_EQ(tasks.profilesTimer().interval(), 1200000);
    EXPECT_TRUE(tasks.groupTimer().isSingleShot());
    tasks.armGroupTask();
    tasks.armProfilesTask();
    tasks.groupTimer().setInterval(0);
    tasks.profilesTimer().setInterval(0);
    drainEvents();
    EXPECT_GE(groups, 1);
    EXPECT_EQ(frames, groups); // every refresh waited for a frame first
    EXPECT_GE(profiles, 1);
    tasks.stop();
    const int afterStop = groups;
    drainEvents();
    EXPECT_EQ(groups, afterStop);
    EXPECT_FALSE(tasks.groupTimer().isActive());
}

TEST(PeriodicTasksTest, TheGroupRefreshWaitsForADrawnFrame) {
    int groups = 0;
    QTimer frame; // stands for the window's next paint
    PeriodicTasks::Work work;
    work.nextFrame = [&frame]() -> QCoro::Task<void> { co_await qCoro(&frame, &QTimer::timeout); };
    work.updateGroups = [&groups] { ++groups; };
    PeriodicTasks tasks(work);
    tasks.armGroupTask();
    tasks.groupTimer().setInterval(0);
    drainEvents();
    EXPECT_EQ(groups, 0); // paused drawing: no refresh, no new timer
    EXPECT_FALSE(tasks.groupTimer().isActive());
    tasks.groupTimer().setInterval(20000);
    frame.setSingleShot(true);
    frame.start(0);
    drainEvents();
    EXPECT_EQ(groups, 1);
    EXPECT_TRUE(tasks.groupTimer().isActive());
    tasks.stop();
}

// Asks for more work while it paints, as a widget that schedules its next
// frame does.
class WorkAskingChild : public QWidget {
public:
    WorkAskingChild(QStringList &order, QWidget *parent)
        : QWidget(parent)
        , m_order(order) {}

protected:
    void paintEvent(QPaintEvent *) override {
        if (std::exchange(m_asked, true))
            return;
        QMetaObject::invokeMethod(
            this, [this] { m_order << QStringLiteral("later work"); }, Qt::QueuedConnection);
    }

private:
    QStringList &m_order;
    bool m_asked = false;
};

TEST(PeriodicTasksTest, AFrameWaitEndsWithThePaintPassBeforeWorkPostedDuringIt) {
    QWidget window;
    window.resize(200, 100);
    QStringList order;
    new WorkAskingChild(order, &window);
    const auto note = [&order](QObject *watched) -> QCoro::Task<void> {
        QCoro::Task<void> frame = nextPaintOf(watched, std::chrono::seconds(5));
        co_await frame;
        order << QStringLiteral("frame");
    };
    QCoro::Task<void> noting = note(&window);
    window.show();
    ASSERT_TRUE(tw::test::waitUntil([&order] { return order.size() == 2; }));
    EXPECT_EQ(order, (QStringList{QStringLiteral("frame"), QStringLiteral("later work")}));
}

TEST(ProxyManagerTest, OnlyTheAppsOwnSettingIsEverUndone) {
    // The user's own manual proxy is in force when the app starts.
    const platform::SystemProxySetting users{true, "corp", 3128, {"intranet"}};
    auto owned = std::make_unique<platform::RecordingProxyBackend>();
    platform::RecordingProxyBackend *backend = owned.get();
    backend->history.push_back(users);
    ProxyPlugin plugin(
        std::make_unique<BackendProxyPlatform>(std::move(owned), QStringLiteral("recording")));
    AppStore store(Config{}, AppState::initial(1280, 10));
    ProxyManager manager(store, plugin);
    drainEvents();
    EXPECT_EQ(backend->history.size(), 1u); // not connected: nothing to undo

    store.networkSetting().updateState([](NetworkProps p) {
        p.systemProxy = !p.systemProxy;
        return p;
    });
    drainEvents();
    EXPECT_EQ(backend->history.size(), 1u);

    store.networkSetting().updateState([](NetworkProps p) {
        p.systemProxy = true;
        return p;
    });
    store.runTime().set(1);
    drainEvents();
    ASSERT_EQ(backend->history.size(), 2u);
    EXPECT_EQ(backend->history.back().host, "127.0.0.1");

    store.networkSetting().updateState([](NetworkProps p) { return p; }); // equal: nothing
    drainEvents();
    EXPECT_EQ(backend->history.size(), 2u);

    store.runTime().set(std::nullopt);
    drainEvents();
    ASSERT_EQ(backend->history.size(), 3u);
    EXPECT_EQ(backend->history.back(), users); // put back, not switched off

    // The exit's step: the user's setting stays as it is.
    EXPECT_EQ(test::runTask(plugin.stopProxy()), true);
    EXPECT_EQ(backend->history.size(), 3u);
}

} // namespace
} // namespace tw
