// The app's start-up order, the exit sequence, the periodic tasks and the
// system-proxy manager, with stand-ins for the lock, the engine and the
// system proxy. Timers are fired by the tests, never waited for.
#include "event_loop.h"
#include "process_wide_environment.h"
#include "run_task.h"

#include "application/exit_sequence.h"
#include "application/launch.h"
#include "application/periodic_tasks.h"
#include "log/common_print.h"
#include "manager/proxy_manager.h"
#include "models/app_state.h"
#include "providers/app_store.h"
#include "system/proxy_plugin.h"

#include <QCoreApplication>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tw {
namespace {

const auto *const kProcessWide =
    ::testing::AddGlobalTestEnvironment(new test::ProcessWideEnvironment<CommonPrint>);

using test::drainEvents;

ExitSequence::Step step(QStringList &log, const QString &name, bool fails = false) {
    return {name, [&log, name, fails]() -> QCoro::Task<void> {
                log << name;
                if (fails)
                    throw std::runtime_error("broken " + name.toStdString());
                co_return;
            }};
}

TEST(ExitSequenceTest, AFailingStepDoesNotStopTheNextAndItRunsOnce) {
    QStringList log;
    int left = 0;
    ExitSequence exit({step(log, "proxy"), step(log, "save", true), step(log, "engine"),
                       step(log, "tray", true), step(log, "processes")},
                      [&left] { ++left; });
    test::runTask(exit.run());
    EXPECT_EQ(log, QStringList({"proxy", "save", "engine", "tray", "processes"}));
    EXPECT_EQ(left, 1);
    test::runTask(exit.run()); // the tray's exit after a signal's: nothing more
    EXPECT_EQ(log.size(), 5);
    EXPECT_EQ(left, 1);
}

TEST(ExitSequenceTest, TheWatchdogLeavesWhileAStepHangs) {
    int left = 0;
    QTimer never;
    ExitSequence exit(
        {{"hangs", [&never]() -> QCoro::Task<void> { co_await qCoro(&never, &QTimer::timeout); }}},
        [&left] { ++left; });
    EXPECT_EQ(exit.watchdog().interval(), 300);
    exit.watchdog().setInterval(0); // fire it now instead of in 300 ms
    auto running = exit.run();
    drainEvents();
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(exit.left());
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

// A system proxy that records what it was asked.
class RecordingPlatform : public ProxyPlatform {
public:
    explicit RecordingPlatform(QStringList &calls)
        : m_calls(calls) {}
    QCoro::Task<std::optional<bool>> startProxy(int port, QStringList bypass) override {
        m_calls << QStringLiteral("start %1 %2").arg(port).arg(bypass.join(','));
        co_return true;
    }
    QCoro::Task<std::optional<bool>> stopProxy() override {
        m_calls << QStringLiteral("stop");
        co_return true;
    }
    QCoro::Task<std::optional<ProxyInForce>> current() override { co_return ProxyInForce{}; }
    QString name() const override { return QStringLiteral("recording"); }

private:
    QStringList &m_calls;
};

TEST(ProxyManagerTest, ClearsAtOnceThenActsOnlyOnAChangeByValue) {
    QStringList calls;
    ProxyPlugin plugin(std::make_unique<RecordingPlatform>(calls));
    AppStore store(Config{}, AppState::initial(1280, 10));
    ProxyManager manager(store, plugin);
    drainEvents();
    EXPECT_EQ(calls, QStringList({"stop"})); // the first state clears what was left

    store.networkSetting().updateState([](NetworkProps p) { return p; }); // equal: nothing
    drainEvents();
    EXPECT_EQ(calls.size(), 1);

    store.networkSetting().updateState([](NetworkProps p) {
        p.systemProxy = !p.systemProxy;
        return p;
    });
    drainEvents();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls.last(), "stop"); // not connected: stays cleared

    store.networkSetting().updateState([](NetworkProps p) {
        p.systemProxy = true;
        return p;
    });
    store.runTime().set(1);
    drainEvents();
    ASSERT_GE(calls.size(), 3);
    EXPECT_TRUE(calls.last().startsWith("start ")) << calls.last().toStdString();
}

} // namespace
} // namespace tw
