// Applying the current profile against the engine stand-in: the steps and
// their order, the log switch, TUN authorisation, a configuration the engine
// refuses, applies that never overlap, and a stored file that would open the
// engine's controller.
#include "controller_fixture.h"

#include "../system/system_fakes.h"

#include "controller/config_applier.h"
#include "controller/engine_controller_guard.h"
#include "l10n/app_localizations.h"
#include "models/profile_files.h"
#include "providers/derived_states.h"

#include "run_task.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

QStringList groupNames(const QList<Group> &groups) {
    QStringList out;
    for (const Group &g : groups)
        out << g.name;
    return out;
}

// One apply from start to end: the requests sent, the loading indicator, what lands in the store,
// and what the applier remembers as applied.
TEST(ControllerApply, SendsTheConfigurationThenReadsGroupsAndProviders) {
    ControllerHarness h;
    const Profile profile = h.addCurrentProfile(smallProfile());
    runTask(h.controller().applyProfile());
    h.settle();

    // Other requests may come between these; only their relative order counts.
    EXPECT_TRUE(
        containsInOrder(h.engineMethods(), {"forceGc", "stopLog", "updateConfig", "getProxies",
                                            "getExternalProviders", "changeProxy"}))
        << h.engineMethods().join(u' ').toStdString();
    const Json params = requestParams(h.engineRequests("updateConfig").first());
    EXPECT_EQ(params.value("profile-id", ""), "data");
    // The exact list also shows that a single apply switches loading on and off just once.
    EXPECT_EQ(h.ui.events, (QStringList{"loading on", "loading off"}));
    // smallProfile declares the last three groups; GLOBAL is not in its text and comes in
    // addition, at the front.
    EXPECT_EQ(groupNames(h.store().appState().groups),
              (QStringList{"GLOBAL", "Proxies", "Global Proxy", "Auto"}));
    ASSERT_EQ(h.store().appState().providers.size(), 1);
    EXPECT_EQ(h.store().appState().providers[0].name, QStringLiteral("extra"));
    // The applier remembers the file's modification time, which ties the applied state to one
    // version of the stored file.
    EXPECT_EQ(h.applier().appliedProfileModified(),
              ProfileFiles(h.profilesDir()).lastModifiedMicros(profile.id));
    EXPECT_FALSE(h.applier().appliedTunEnable());
    EXPECT_GE(h.store().checkIpNum().get(), 1);
}

TEST(ControllerApply, TheLogSwitchChoosesStartOrStopLog) {
    for (const bool openLogs : {true, false}) {
        ControllerHarness h;
        h.addCurrentProfile(smallProfile());
        AppSettingProps app = h.store().config().appSetting;
        app.openLogs = openLogs;
        h.store().appSetting().set(app);
        // Passing true makes the apply silent: a failure would be thrown out of runTask and fail
        // the test here, instead of ending in a dialog.
        runTask(h.controller().applyProfile(true));
        const QString wanted = openLogs ? "startLog" : "stopLog";
        EXPECT_TRUE(containsInOrder(h.engineMethods(), {wanted, "updateConfig"})) << openLogs;
        EXPECT_FALSE(h.engineMethods().contains(openLogs ? "stopLog" : "startLog"));
    }
}

// Reads the TUN flag from the configuration inside an updateConfig request; a missing "enable"
// counts as off.
bool sentTun(const Json &updateConfigRequest) {
    return requestParams(updateConfigRequest)["config"]["tun"].value("enable", false);
}

// Each answer gets a harness of its own, so the counters and the remembered TUN state start
// afresh. In all three cases the engine is sent TUN as on; they differ in whether it counts as
// applied.
TEST(ControllerApply, SwitchingTunOnAsksForAuthorisation) {
    struct Case {
        const char *what;
        AuthorizeCode answer;
    };
    for (const Case &c : {Case{"none: the engine has the rights", AuthorizeCode::none},
                          Case{"success: the engine starts again", AuthorizeCode::success},
                          Case{"error: sent, counted as not applied", AuthorizeCode::error}}) {
        ControllerHarness h;
        h.addCurrentProfile(smallProfile());
        // Changes only the stored settings. The authoriser is asked later, when an apply finds TUN
        // wanted but not yet applied.
        h.store().patchClashConfig().updateState([](const ClashConfig &config) {
            ClashConfig next = config;
            next.tun.enable = true;
            return std::optional<ClashConfig>(next);
        });
        h.authorizeAnswer = c.answer;
        runTask(h.controller().applyProfile());
        h.settle();
        EXPECT_EQ(h.authorizeCalls, 1) << c.what;
        switch (c.answer) {
        case AuthorizeCode::none:
            ASSERT_EQ(h.engineRequests("updateConfig").size(), 1) << c.what;
            EXPECT_TRUE(sentTun(h.engineRequests("updateConfig")[0])) << c.what;
            EXPECT_TRUE(h.applier().appliedTunEnable()) << c.what;
            break;
        case AuthorizeCode::success:
            // The restart initialises the engine again and applies the
            // profile; TUN counts as granted, so nobody asks again.
            ASSERT_TRUE(h.waitFor([&] { return !h.engineRequests("updateConfig").isEmpty(); }))
                << c.what;
            h.settle();
            // The harness forgets its own initClash during set-up, so the one counted here belongs
            // to the restart.
            EXPECT_EQ(h.engineRequests("initClash").size(), 1) << c.what;
            EXPECT_TRUE(sentTun(h.engineRequests("updateConfig").last())) << c.what;
            EXPECT_TRUE(h.applier().appliedTunEnable()) << c.what;
            break;
        case AuthorizeCode::error:
            ASSERT_EQ(h.engineRequests("updateConfig").size(), 1) << c.what;
            EXPECT_TRUE(sentTun(h.engineRequests("updateConfig")[0])) << c.what;
            EXPECT_FALSE(h.applier().appliedTunEnable()) << c.what;
            // TUN still counts as not applied after the error, so this second apply has to ask
            // again and brings the count to 2.
            runTask(h.controller().applyProfile());
            EXPECT_EQ(h.authorizeCalls, 2) << c.what << ": the next send asks again";
            break;
        }
        // For success this covers the restart as well: the apply that follows it must not raise
        // the count above 1.
        EXPECT_EQ(h.authorizeCalls, c.answer == AuthorizeCode::error ? 2 : 1) << c.what;
    }
}

// Takes a snapshot after a good apply, then sends a refused text in three ways: shown, silent and
// debounced. Each way reports the failure differently, and none may change the snapshot.
TEST(ControllerApply, ARefusedConfigurationLeavesTheWorkingOneRunning) {
    ControllerHarness h;
    h.addCurrentProfile(smallProfile());
    runTask(h.controller().applyProfile());
    h.settle();
    const QList<Group> groups = h.store().appState().groups;
    const QList<ExternalProvider> providers = h.store().appState().providers;
    const auto applied = h.applier().appliedProfileModified();
    ASSERT_FALSE(groups.isEmpty());

    // Written under the same id, so the current profile stays the same and the next apply reads
    // the refused text.
    h.writeProfile("data", refusedProfile());
    // Drops the events of the good apply, so that first() and count() below speak of the refused
    // one only.
    h.ui.events.clear();
    runTask(h.controller().applyProfile());
    h.settle();
    ASSERT_EQ(h.ui.messages.size(), 1);
    EXPECT_EQ(h.ui.messages[0].title, appLocalizations().tip());
    // The word is the group member that refusedProfile leaves undefined, so the message names the
    // actual cause.
    EXPECT_TRUE(h.ui.messages[0].text.contains("nowhere")) << h.ui.messages[0].text.toStdString();
    EXPECT_EQ(h.ui.events.first(), "loading on");
    // Loading must end on the failure path too, and only once.
    EXPECT_EQ(h.ui.events.count("loading off"), 1);
    EXPECT_EQ(h.store().appState().groups, groups);
    EXPECT_EQ(h.store().appState().providers, providers);
    // The file has been rewritten since, yet the remembered time is the old one: it moves only
    // when the engine accepts a configuration.
    EXPECT_EQ(h.applier().appliedProfileModified(), applied);
    EXPECT_EQ(groupNames(h.engineGroups()), groupNames(groups))
        << "the engine still runs the previous configuration";
    EXPECT_EQ(h.readProfile("data"), refusedProfile()) << "the apply never touches the file";

    // Silent: the failure reaches the caller, no dialog.
    try {
        runTask(h.controller().applyProfile(true));
        ADD_FAILURE() << "the silent apply should fail";
    } catch (const ConfigRejected &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("nowhere"));
    }
    // Still the one dialog from the first attempt; the silent apply added none.
    EXPECT_EQ(h.ui.messages.size(), 1);

    // Debounced and silent: nobody to reach but the user, by a transient message.
    h.applier().applyProfileDebounce(true);
    h.settle();
    ASSERT_EQ(h.ui.notifiers.size(), 1);
    EXPECT_TRUE(h.ui.notifiers[0].contains("nowhere"));
    EXPECT_EQ(h.store().appState().groups, groups);
}

TEST(ControllerApply, AppliesNeverOverlap) {
    ControllerHarness h;
    h.addCurrentProfile(smallProfile());
    // QCoro tasks start running when they are created, not when they are awaited. All four
    // requests are therefore made before the first runTask, and the last three arrive while the
    // first run is under way.
    QCoro::Task<void> first = h.controller().applyProfile(true);
    QCoro::Task<void> second = h.controller().applyProfile(true);
    QCoro::Task<void> third = h.applier().updateClashConfig(true);
    QCoro::Task<void> fourth = h.controller().applyProfile();
    runTask(std::move(first));
    runTask(std::move(second));
    runTask(std::move(third));
    runTask(std::move(fourth));
    h.settle();
    // Four requests give two runs: the first serves itself, the second serves the other three
    // together, whichever method asked.
    EXPECT_EQ(h.applier().queue().finishedRuns(), 2)
        << "the first run, then one for every request made meanwhile";
    EXPECT_EQ(h.engineRequests("updateConfig").size(), 2);
    EXPECT_GE(h.engineRequests("getProxies").size(), 2);
}

TEST(ControllerApply, DestroyingTheControllerMidApplyEndsItQuietly) {
    ControllerHarness h;
    h.addCurrentProfile(smallProfile());
    // One run under way, one waiting behind it, when the controller goes.
    QCoro::Task<void> shown = h.controller().applyProfile();
    QCoro::Task<void> silent = h.controller().applyProfile(true);
    // Both tasks are still unfinished here. They must end on their own afterwards, without relying
    // on the destroyed controller.
    h.destroyController();
    // The apply that was not silent returns normally, so a throw here would fail the test.
    runTask(std::move(shown));
    EXPECT_THROW(runTask(std::move(silent)), std::runtime_error)
        << "a silent apply tells its caller it was not sent";
    EXPECT_TRUE(h.ui.messages.isEmpty()) << "a run cut short by the teardown shows no failure";
    EXPECT_TRUE(h.ui.notifiers.isEmpty());
}

TEST(ControllerApply, DebouncedConfigurationUpdatesSendOnePatch) {
    ControllerHarness h;
    h.addCurrentProfile(smallProfile());
    runTask(h.controller().applyProfile());
    h.settle();
    // Removes the updateConfig of the first apply from the record, so the count below covers the
    // burst alone.
    h.forgetEngineRequests();
    for (int i = 0; i < 3; ++i)
        h.controller().updateClashConfigDebounce();
    // The loop above never returns to the event loop, so even a 1 ms timer cannot have fired
    // between the three calls.
    EXPECT_TRUE(h.debouncer().isPending(DebounceTag::updateClashConfig));
    h.settle();
    const QList<Json> sent = h.engineRequests("updateConfig");
    ASSERT_EQ(sent.size(), 1);
    // The patch flag tells a settings update apart from a full apply of the profile, which would
    // also be an updateConfig.
    EXPECT_TRUE(requestParams(sent[0])["params"].value("is-patch", false));
}

TEST(ControllerApply, AStoredFileThatOpensTheControllerIsCleanedFirst) {
    ControllerHarness h;
    LogCapture logs;
    // Two lines are put before the small profile: the first must be removed from the file, the
    // second must survive unchanged and in place.
    h.addCurrentProfile("external-controller: 0.0.0.0:9090\nsecret: hunter2\n" + smallProfile());
    runTask(h.controller().applyProfile());
    h.settle();
    const QByteArray stored = h.readProfile("data");
    EXPECT_FALSE(stored.contains("external-controller"));
    EXPECT_TRUE(stored.startsWith("secret: hunter2\nmode: rule\n")) << "the rest stays as written";
    EXPECT_TRUE(logs.contains("0.0.0.0:9090"));
    EXPECT_TRUE(logs.contains("profile data"));
    // The warning may quote the controller's address, but the value of the secret must not reach
    // any log line.
    for (const QString &line : logs.lines)
        EXPECT_FALSE(line.contains("hunter2")) << line.toStdString();
    bool warned = false;
    // Besides the captured log output, the warning has to arrive in the app's own log list, at
    // warning level.
    for (const Log &log : h.store().appState().logs.list())
        warned = warned || (log.logLevel() == LogLevel::warning &&
                            log.payload().value_or("").contains("0.0.0.0:9090"));
    EXPECT_TRUE(warned);
    EXPECT_EQ(h.engineRequests("updateConfig").size(), 1);
}

// The guard has to read a file before it can clean it. One case checks that a UTF-16 text is
// understood, the other that a text which does not parse is held back and reported.
TEST(ControllerApply, AStoredFileInUtf16IsCleanedAndOneThatCannotBeReadIsNotApplied) {
    struct Case {
        const char *what;
        QByteArray text;
        bool applied;
    };
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray wide = utf16.encode(
        QString::fromUtf8("external-controller: 0.0.0.0:9090\nsecret: hunter2\n" + smallProfile()));
    // In the second text the bracket is never closed, so it is not valid YAML.
    const QList<Case> cases = {
        {"UTF-16 with a byte-order mark", wide, true},
        {"unreadable", "external-controller: [0.0.0.0:9090\n" + smallProfile(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ControllerHarness h;
        h.addCurrentProfile(c.text);
        runTask(h.controller().applyProfile());
        h.settle();
        // An unreadable file is stopped before the engine: no updateConfig is sent at all, unlike
        // a configuration that the engine itself refuses.
        EXPECT_EQ(h.engineRequests("updateConfig").size(), c.applied ? 1 : 0);
        if (c.applied) {
            EXPECT_FALSE(h.readProfile("data").contains("external-controller"));
            EXPECT_TRUE(h.ui.messages.isEmpty());
        } else {
            ASSERT_EQ(h.ui.messages.size(), 1);
            EXPECT_EQ(h.ui.messages[0].title, appLocalizations().tip());
            EXPECT_EQ(h.ui.messages[0].text, unreadableProfileText());
        }
    }
}

} // namespace
