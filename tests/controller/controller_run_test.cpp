// Run control against the engine stand-in: connecting with its one-second
// tasks, the re-apply of a newer file, disconnecting, restarting the engine
// link, and the mode, TUN, system-proxy, window and tray switches.
#include "controller_fixture.h"

#include "clash/clash_service.h"

#include "controller/config_applier.h"
#include "controller/run_control.h"
#include "models/profile_files.h"
#include "models/traffic.h"
#include "providers/derived_states.h"

#include "run_task.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

TEST(ControllerRun, ConnectingRunsTheTasksAgainstTheEngine) {
    ControllerHarness h;
    h.addCurrentProfile(smallProfile());
    runTask(h.controller().applyProfile());
    h.settle();
    // The apply may have bumped the counter already, so the connection's bump is measured from
    // here.
    const int bumps = h.store().checkIpNum().get();

    h.forgetEngineRequests();
    runTask(h.controller().updateStatus(true));
    EXPECT_TRUE(h.engineMethods().contains("startListener"));
    // Samples arrive from a repeating task, so the test waits for one with the expected upload of
    // 2048 instead of looking once.
    ASSERT_TRUE(h.waitFor([&] {
        const auto traffics = h.store().appState().traffics.list();
        return !traffics.isEmpty() && traffics.last().up().value() == 2048;
    })) << "no sample of the engine's traffic";
    ASSERT_TRUE(h.waitFor([&] { return h.store().appState().totalTraffic.up().value() > 0; }));
    // Run time is taken from the harness clock, which moves only when a test moves it. It is 0
    // here however long the waits above took.
    EXPECT_EQ(h.store().runTime().get(), 0);
    // The clock is moved in microseconds and the run time is in milliseconds: 1500 * 1000 µs reads
    // as 1500.
    h.now = h.now.addMicros(1500 * 1000);
    ASSERT_TRUE(h.waitFor([&] { return h.store().runTime().get() == 1500; }))
        << "the run time follows the clock";
    // Work still pending has to finish first, or the missing updateConfig below could merely be
    // late.
    h.settle();
    EXPECT_EQ(h.store().checkIpNum().get(), bumps + 1) << "the file is unchanged: a bump";
    EXPECT_TRUE(h.engineRequests("updateConfig").isEmpty()) << "and no apply";
    // Disconnecting ends the repeating tasks before the harness goes away.
    runTask(h.controller().updateStatus(false));
}

// The counterpart of the unchanged file above: here the profile's file is newer than the last
// apply, so connecting applies it once more and shows the loading state.
TEST(ControllerRun, ConnectingAppliesAFileNewerThanTheLastApply) {
    ControllerHarness h;
    h.addCurrentProfile(smallProfile());
    runTask(h.controller().applyProfile());
    h.settle();
    h.forgetEngineRequests();
    QFile file(QDir(h.profilesDir()).filePath("data.yaml"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The apply ran only moments ago. A time 60 seconds ahead is later beyond doubt, even where
    // file times are coarse.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                 QFileDevice::FileModificationTime));
    file.close();

    runTask(h.controller().updateStatus(true));
    h.settle();
    EXPECT_EQ(h.engineRequests("updateConfig").size(), 1);
    EXPECT_TRUE(h.ui.events.contains("loading on")) << "not silent";
    runTask(h.controller().updateStatus(false));
}

// With no profile there is no file to compare, so nothing is applied, yet the listeners, the loop
// and the bump work as usual.
TEST(ControllerRun, ConnectingWithoutAProfileOnlyStartsTheListeners) {
    ControllerHarness h;
    runTask(h.controller().updateStatus(true));
    EXPECT_TRUE(h.engineMethods().contains("startListener"));
    h.settle();
    EXPECT_EQ(h.store().checkIpNum().get(), 1);
    EXPECT_FALSE(h.engineMethods().contains("updateConfig"));
    EXPECT_TRUE(h.loop().isLooping());
    runTask(h.controller().updateStatus(false));
}

TEST(ControllerRun, DisconnectingClearsTrafficThenTheRunTime) {
    ControllerHarness h;
    NetworkProps network = h.store().config().networkProps;
    // Switched on before connecting, so that the check after disconnecting can tell a kept setting
    // from one that was never on.
    network.systemProxy = true;
    h.store().networkSetting().set(network);
    runTask(h.controller().updateStatus(true));
    // Both the samples and the total must hold something first, or finding them cleared later
    // would prove nothing.
    ASSERT_TRUE(h.waitFor([&] { return !h.store().appState().traffics.list().isEmpty(); }));
    ASSERT_TRUE(h.waitFor([&] { return h.store().appState().totalTraffic.up().value() > 0; }));

    h.settle();
    // Settled before reading, so that the bump from connecting is not counted as the one from
    // disconnecting.
    const int bumps = h.store().checkIpNum().get();
    QStringList order;
    auto samples =
        h.store().traffics().subscribe([&](const FixedList<Traffic> &) { order << "samples"; });
    auto total = h.store().totalTraffic().subscribe([&](const Traffic &) { order << "total"; });
    auto runTime = h.store().runTime().subscribe(
        [&](const std::optional<std::int64_t> &) { order << "run time"; });
    h.forgetEngineRequests();
    runTask(h.controller().updateStatus(false));
    // (A pass under way may add one more sample before the stop.)
    ASSERT_GE(order.size(), 3);
    EXPECT_EQ(order.mid(order.size() - 3), (QStringList{"samples", "total", "run time"}))
        << order.join(',').toStdString();
    EXPECT_TRUE(h.store().appState().traffics.list().isEmpty());
    EXPECT_EQ(h.store().appState().totalTraffic.up().value(), 0);
    // Stopped is no value at all, whereas 0 means just started.
    EXPECT_EQ(h.store().runTime().get(), std::nullopt);
    EXPECT_TRUE(h.store().config().networkProps.systemProxy) << "the system proxy stays";
    EXPECT_TRUE(containsInOrder(h.engineMethods(), {"stopListener", "resetTraffic"}));
    EXPECT_FALSE(h.loop().isLooping());
    h.settle();
    EXPECT_EQ(h.store().checkIpNum().get(), bumps + 1);
}

TEST(ControllerRun, RestartingTheEngineKeepsTheRunTime) {
    ControllerHarness h;
    h.addCurrentProfile(smallProfile());
    // The engine is set up first, so that the restart has a running process to replace.
    runTask(h.applier().initCore());
    runTask(h.controller().updateStatus(true));
    h.settle();
    // The start time and the process id are kept from before the restart: the first has to survive
    // it, the second has to change.
    const auto started = h.loop().startTime();
    const auto engine = h.service()->engineProcessId();
    ASSERT_TRUE(started);
    h.forgetEngineRequests();

    runTask(h.controller().restartCore());
    h.settle();
    EXPECT_NE(h.service()->engineProcessId(), engine) << "a new engine process";
    EXPECT_EQ(h.loop().startTime(), started);
    EXPECT_TRUE(h.loop().isLooping());
    // The new process knows nothing of the old one's state, so it is initialised, then given its
    // configuration, and only then told to listen.
    EXPECT_TRUE(containsInOrder(
        h.engineMethods(), {"getIsInit", "setState", "initClash", "updateConfig", "startListener"}))
        << h.engineMethods().join(' ').toStdString();
    // The clock has stood still since connecting, so 2000 * 1000 µs gives 2000 ms. Reaching it
    // shows that the tasks still run after the restart.
    h.now = h.now.addMicros(2000 * 1000);
    ASSERT_TRUE(h.waitFor([&] { return h.store().runTime().get() == 2000; }));
    runTask(h.controller().updateStatus(false));
}

TEST(ControllerRun, UpdateStartToggles) {
    ControllerHarness h;
    // updateStart returns before the work is done, so the test waits for the run time to appear.
    // The second call then meets a running state and stops it.
    h.runControl().updateStart();
    ASSERT_TRUE(h.waitFor([&] { return h.store().runTime().get().has_value(); }));
    h.runControl().updateStart();
    ASSERT_TRUE(h.waitFor([&] { return !h.store().runTime().get().has_value(); }));
    EXPECT_TRUE(containsInOrder(h.engineMethods(), {"startListener", "stopListener"}));
}

TEST(ControllerRun, TheModeCycleAndTheGlobalCorrection) {
    // Three steps lead back to the start: rule, global, direct, rule.
    const QList<std::pair<Mode, Mode>> cycle = {
        {Mode::rule, Mode::global}, {Mode::global, Mode::direct}, {Mode::direct, Mode::rule}};
    for (const auto &[from, to] : cycle)
        EXPECT_EQ(RunControl::nextMode(from), to);

    struct Case {
        const char *what;
        QByteArray profile;
        QString recorded;
    };
    const QList<Case> cases = {
        {"DIRECT gives way to the first other member", smallProfile(), "Proxies"},
        {"without another member DIRECT stays", "proxies: []\n", "DIRECT"},
    };
    for (const Case &c : cases) {
        // A new harness for each profile, so no mode or recorded choice carries over from the case
        // before.
        ControllerHarness h;
        h.addCurrentProfile(c.profile);
        runTask(h.controller().applyProfile(true));
        h.store().profiles().setProfile(*h.store().derived().currentProfile().get());
        // Forget the correction the apply made: GLOBAL selects DIRECT again.
        Profile profile = *h.store().derived().currentProfile().get();
        profile.selectedMap = {};
        h.store().profiles().setProfile(profile);
        // What the apply and the edit left pending is finished before forgetting, so the list
        // checked below holds only what the mode change sent.
        h.settle();
        h.forgetEngineRequests();

        // The mode and the corrected choice are in the store as soon as this returns; only the
        // sending waits for the next frame.
        h.controller().changeMode(Mode::global);
        EXPECT_EQ(h.store().config().patchClashConfig.mode, Mode::global) << c.what;
        EXPECT_EQ(h.store().derived().currentProfile().get()->selectedMap.value("GLOBAL"),
                  c.recorded)
            << c.what;
        EXPECT_TRUE(h.debouncer().isPending(DebounceTag::addCheckIpNum)) << c.what;
        h.settle();
        // If DIRECT stays there is no correction to send. Otherwise the new member is sent once,
        // here "GLOBAL=Proxies".
        const QStringList expected =
            c.recorded == "DIRECT" ? QStringList() : QStringList{"GLOBAL=" + c.recorded};
        EXPECT_EQ(h.sentChoices(), expected) << c.what << ": sent after the next frame";

        // Steps on from the mode set above, so global becomes direct.
        h.runControl().updateMode();
        EXPECT_EQ(h.store().config().patchClashConfig.mode, Mode::direct) << c.what;
    }
}

TEST(ControllerRun, SwitchesWindowAndTray) {
    // These switches are checked through the store and the recorded window events alone, so no
    // engine is needed.
    ControllerHarness h(HarnessOptions::withoutEngine());
    h.runControl().updateTun();
    EXPECT_TRUE(h.store().config().patchClashConfig.tun.enable);
    h.runControl().updateTun();
    EXPECT_FALSE(h.store().config().patchClashConfig.tun.enable);
    // Kept from before the switch, to show that the flag flips while the bypass list stays as it
    // was.
    const NetworkProps before = h.store().config().networkProps;
    h.runControl().updateSystemProxy();
    EXPECT_EQ(h.store().config().networkProps.systemProxy, !before.systemProxy);
    EXPECT_EQ(h.store().config().networkProps.bypassDomain, before.bypassDomain);

    h.ui.windowVisible = true; // visible, maybe minimised: it hides
    h.runControl().updateVisible();
    h.runControl().updateVisible();
    // The same call gives a hide and then a show, as it goes by the window's state each time.
    EXPECT_EQ(h.ui.events, (QStringList{"hideWindow", "showWindow"}));

    h.runControl().updateTray();
    ASSERT_EQ(h.ui.trays.size(), 1);
    // The tray receives the derived state as it stands, with nothing added on the way.
    EXPECT_EQ(h.ui.trays[0], h.store().derived().trayState().get());
}

} // namespace
