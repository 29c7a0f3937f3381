// The second entry point in this process, against the stand-in engine
// library: the quick start with the "vpn" plug-in's hooks, the link to a
// registered main instance, and the ways it ends.
#include "inproc/clash_lib_handler.h"
#include "inproc/engine_host_root.h"
#include "inproc/message_port.h"
#include "inproc/port_registry.h"
#include "inproc/service_entry.h"

#include "log/process_role.h"
#include "models/core.h"
#include "models/core_state.h"

#include "clash/clash_core.h"
#include "clash_test_support.h"

#include "inproc_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace tw {
namespace {

using test::awaitTask;
using test::ConsoleCapture;
using test::FakeMethodChannel;
using test::StandinHooks;
using test::waitUntil;

// True only when the file opened and the whole content was accepted: write() gives the byte count
// or -1, so a short write counts as failure. An existing file is truncated.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Gives each test its own directories, port registry and fake channel. The environments it hands
// out point back into the fixture, so a ServiceEntry must be a local of the test body, which is
// destroyed before these members are.
class ServiceEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The role flag belongs to no object here and a quick start leaves it set, so it is
        // cleared before and after each test. Otherwise the isServiceIsolate() checks would depend
        // on the order of the tests.
        setServiceIsolate(false);
        hooks.reset();
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("profiles")));
        ASSERT_TRUE(writeFile(QDir(home.path()).filePath(QStringLiteral("profiles/p1.yaml")),
                              "proxies:\n  - {name: A, type: ss}\n"));
        for (const QString &name : geoDataFileNames())
            ASSERT_TRUE(writeFile(QDir(assets.path()).filePath(name), "geo"));
    }

    void TearDown() override { setServiceIsolate(false); }

    // Builds a separate environment on each call, but all of them share the fixture's channel,
    // registry and load counter. Only p1.yaml is ever written, so any other profileId names a
    // profile with no file behind it.
    ServiceEntryEnvironment environment(const QString &profileId = QStringLiteral("p1")) {
        ServiceEntryEnvironment env;
        env.libraryPath = test::standinLibraryPath();
        env.homeDir = QDir(home.path()).filePath(QStringLiteral("engine"));
        QDir(home.path()).mkpath(QStringLiteral("engine/profiles"));
        // QFile::copy creates no directories, hence the mkpath before it. It also refuses to
        // overwrite, so a second environment() in one test simply keeps the first copy.
        QFile::copy(QDir(home.path()).filePath(QStringLiteral("profiles/p1.yaml")),
                    QDir(env.homeDir).filePath(QStringLiteral("profiles/p1.yaml")));
        env.assetsDataDir = assets.path();
        // Counts its runs so that a test can tell whether the stored state was loaded, and how
        // often. There is nothing to await, so the task finishes without suspending.
        env.initState = [this]() -> QCoro::Task<void> {
            ++stateLoads;
            co_return;
        };
        // Captures profileId by value: the parameter is a reference, often to the default
        // argument's temporary, which is gone by the time the entry asks for the parameters.
        env.updateConfigParams = [profileId] {
            UpdateConfigParams params;
            params.profileId = profileId;
            return params;
        };
        // The profile name set here comes back as the title in the foreground parameters, which is
        // how the quick-start test recognises it.
        env.coreState = [] {
            CoreState state;
            state.currentProfileName = QStringLiteral("Work");
            return state;
        };
        env.vpnChannel = channel;
        env.registry = &registry;
        return env;
    }

    QTemporaryDir home;
    QTemporaryDir assets;
    PortRegistry registry;
    StandinHooks hooks;
    std::shared_ptr<FakeMethodChannel> channel = std::make_shared<FakeMethodChannel>();
    int stateLoads = 0;
};

TEST_F(ServiceEntryTest, QuickStartHostsTheEngineAndServesThePlugin) {
    ConsoleCapture console;
    channel->answers["resolverProcess"] = "com.example.browser";
    ServiceEntryEnvironment env = environment();
    const QString engineHome = env.homeDir;
    ServiceEntry entry(env);
    // No value means the entry has no exit code and goes on serving; the tests of failed starts
    // get 1 here, and the one without a main instance gets 0.
    EXPECT_EQ(awaitTask(entry.run({QStringLiteral("quick")})), std::nullopt);
    EXPECT_TRUE(isServiceIsolate());
    EXPECT_EQ(stateLoads, 1);
    // SetUp writes the geo files to the assets directory only, so finding one under the engine
    // home shows that the run put it there.
    EXPECT_TRUE(QFileInfo::exists(QDir(engineHome).filePath(QStringLiteral("GeoIP.dat"))));
    EXPECT_TRUE(console.contains(QStringLiteral("[Client] quick start")));

    // The plug-in was started with the engine's options.
    ASSERT_FALSE(channel->calls.isEmpty());
    EXPECT_EQ(channel->calls.first().method, QStringLiteral("start"));
    // The options travel as JSON text inside the "data" argument, not as a nested object, so they
    // need a second parse.
    const Json options = Json::parse(channel->calls.first().arguments["data"].get<std::string>());
    EXPECT_EQ(options["port"], 7890);

    // The listener runs: the engine asks who owns its connections; each
    // answer goes back as a process map item.
    ASSERT_TRUE(waitUntil([&] { return hooks.calls().filter("setProcessMap:").size() == 2; }));
    EXPECT_TRUE(hooks.calls().contains(
        R"(setProcessMap:{"id":"standin-process-1","value":"com.example.browser"})"));

    EXPECT_EQ(channel->callIn(QStringLiteral("getStartForegroundParams")),
              R"({"title":"Work","content":"1024B↑ 4KB↓"})");

    // The plug-in reports its socket: the TUN device starts, and the socket the
    // engine then asks to protect is protected and reported back.
    channel->answers["setProtect"] = true;
    // The setProtect answer has to be in place before this call, because the call sets off the
    // request for it. Two descriptors are in play: 9 is the one the plug-in reports, 101 the
    // socket the engine wants protected.
    channel->callIn(QStringLiteral("started"), 9);
    EXPECT_TRUE(console.contains(QStringLiteral("vpn started fd: 9")));
    EXPECT_TRUE(console.contains(QStringLiteral("vpn start tun time: ")));
    ASSERT_TRUE(waitUntil([&] { return hooks.calls().contains("setFdMap:standin-socket-1"); }));
    bool protectedIt = false;
    // Searches the whole record, since owner lookups and other calls may stand on either side of
    // setProtect and its position is not fixed.
    for (const auto &call : channel->calls)
        protectedIt = protectedIt || (call.method == QStringLiteral("setProtect") &&
                                      call.arguments == Json({{"fd", 101}}));
    EXPECT_TRUE(protectedIt);

    // Checked without a wait, so the new DNS server must reach the engine before callIn returns.
    channel->callIn(QStringLiteral("dnsChanged"), "8.8.8.8");
    EXPECT_TRUE(hooks.calls().contains("updateDns:8.8.8.8"));
}

// The profile "missing" has no file in the engine home. The test pins the clean-up: whatever was
// sent before, the last call to the plug-in must be "stop", and the exit code is 1.
TEST_F(ServiceEntryTest, AnEngineThatDoesNotStartStopsThePluginAndEnds) {
    ConsoleCapture console;
    ServiceEntry entry(environment(QStringLiteral("missing")));
    EXPECT_EQ(awaitTask(entry.run({QStringLiteral("quick")})), 1);
    ASSERT_FALSE(channel->calls.isEmpty());
    EXPECT_EQ(channel->calls.last().method, QStringLiteral("stop"));
    EXPECT_TRUE(console.contains(QStringLiteral("the engine did not start")));
}

TEST_F(ServiceEntryTest, WithoutAMainInstanceItEnds) {
    ConsoleCapture console;
    ServiceEntry entry(environment());
    // Without "quick" the entry looks for a main instance in the registry, which is empty here.
    // That is an ordinary end with code 0, not an error, although the state has been loaded by
    // then.
    EXPECT_EQ(awaitTask(entry.run({})), 0);
    EXPECT_EQ(stateLoads, 1);
    EXPECT_TRUE(console.contains(QStringLiteral("no main instance is registered as "
                                                "\"TidewellMainIsolate\"")));
    // The invoke port is attached before the main instance is looked up, the message port only
    // once there is somebody to forward to.
    EXPECT_TRUE(hooks.calls().contains("attachInvokePort"));
    EXPECT_FALSE(hooks.calls().contains("attachMessagePort"));
}

TEST_F(ServiceEntryTest, ARegisteredMainInstanceDrivesTheEngine) {
    ReceivePort main(registry);
    QList<PortMessage> received;
    QObject::connect(&main, &ReceivePort::received,
                     [&](const PortMessage &message) { received << message; });
    // Must come before run(): an entry that finds no registered name ends at once with 0.
    ASSERT_TRUE(
        registry.registerPortWithName(main.sendPort(), QString::fromLatin1(kMainInstancePortName)));

    ServiceEntry entry(environment());
    EXPECT_EQ(awaitTask(entry.run({})), std::nullopt);
    // First the address where the main instance sends its calls.
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    // A fatal check, because std::get on the next line would throw for a message of another kind.
    ASSERT_TRUE(std::holds_alternative<SendPort>(received.first()));
    const SendPort calls = std::get<SendPort>(received.first());

    Action action;
    // startLog serves both halves of the test: it is answered under its id, and it makes the
    // engine send log events.
    action.method = ActionMethod::startLog;
    action.id = QStringLiteral("main-1");
    calls.send(jsonText(action));
    // The answer, and the engine's events forwarded unchanged.
    bool answered = false;
    bool logEvent = false;
    // Each poll scans all messages again and the flags stay set once true, so the answer and the
    // event may come in either order.
    ASSERT_TRUE(waitUntil([&] {
        for (const PortMessage &message : received) {
            const QString *text = portText(message);
            // Messages that are not text, such as the SendPort that came first, give null and are
            // skipped.
            if (!text)
                continue;
            const Json json = Json::parse(toStd(*text));
            // The null default lets a message without an "id" compare unequal instead of throwing.
            answered = answered || json.value("id", Json()) == "main-1";
            logEvent = logEvent || json.value("type", Json()) == "log";
        }
        return answered && logEvent;
    }));
}

TEST_F(ServiceEntryTest, FailuresEndTheEntryWithALoggedError) {
    ConsoleCapture console;
    ServiceEntryEnvironment noLibrary = environment();
    // Nothing creates this file in the temporary home, so loading fails; the log must name the
    // path, and no handler is left behind.
    noLibrary.libraryPath = QDir(home.path()).filePath(QStringLiteral("libclash.so"));
    ServiceEntry withoutLibrary(noLibrary);
    EXPECT_EQ(awaitTask(withoutLibrary.run({QStringLiteral("quick")})), 1);
    EXPECT_EQ(withoutLibrary.handler(), nullptr);
    EXPECT_TRUE(console.contains(noLibrary.libraryPath));

    ServiceEntryEnvironment brokenState = environment();
    brokenState.initState = []() -> QCoro::Task<void> {
        throw std::runtime_error("the stored configuration is unreadable");
        // Never reached, but it makes the lambda a coroutine. The exception is then kept in the
        // task and surfaces where the entry awaits it, not at the call.
        co_return;
    };
    ServiceEntry withoutState(brokenState);
    EXPECT_EQ(awaitTask(withoutState.run({QStringLiteral("quick")})), 1);
    EXPECT_TRUE(console.contains(
        QStringLiteral("start-up failed: the stored configuration is unreadable")));
    // The channel is shared by both entries, so this covers both failures: neither got as far as
    // the plug-in.
    EXPECT_TRUE(channel->calls.isEmpty());
}

// The maker records that it was called, so the final check shows that neither command line, with
// no argument or with an unrelated one, led to an engine host being built.
TEST(SecondEntryTest, AnOrdinaryCommandLineRunsNothing) {
    bool asked = false;
    const EngineHostRootMaker makeRoot = [&asked] {
        asked = true;
        return std::make_unique<EngineHostRoot>();
    };
    // Writable arrays, because argv is char ** and string literals are const. The lists end in
    // nullptr as a real argv does.
    char program[] = "Tidewell";
    char other[] = "--engine-hostx";
    char *plain[] = {program, nullptr};
    char *unrelated[] = {program, other, nullptr};
    EXPECT_EQ(runSecondEntryIfAsked(1, plain, makeRoot), std::nullopt);
    EXPECT_EQ(runSecondEntryIfAsked(2, unrelated, makeRoot), std::nullopt);
    EXPECT_FALSE(asked);
    EXPECT_FALSE(isServiceIsolate());
}

} // namespace
} // namespace tw
