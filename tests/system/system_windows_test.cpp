// Windows operations (service state, installation, runas, exit clean-up) and
// System's decisions, driven through a fake command runner.
#include "system/request.h"
#include "system/system.h"
#include "system/windows.h"

#include "system_fakes.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

using namespace tw;
using tw::test::FakeCommandRunner;
using tw::test::LogCapture;

namespace {

// The fake runner knows a command by its program and arguments joined with spaces. Scripts and
// checks must therefore spell the whole command exactly as the code issues it, including the order
// of the arguments.
const QString kScQuery = QStringLiteral("sc query TidewellHelperService");
const QString kNetstat = QStringLiteral("netstat -ano");
const QString kHelperPath =
    QStringLiteral(R"(C:\Program Files\Tidewell\TidewellHelperService.exe)");

// The hooks made here point back into the fixture, so it must stay in place and outlive the
// Windows object; the tests declare it first. Because the hooks read the fields when they are
// called, an answer can be set before or after make().
struct Fixture {
    FakeCommandRunner runner;
    bool pingAnswer = true;
    int pings = 0;
    // Above 32, so a prompt counts as accepted unless a test sets another code.
    std::intptr_t shellCode = 42;
    QStringList shellCalls;
    QList<std::chrono::milliseconds> sleeps;

    Windows make(std::uint32_t ownPid = 100, std::optional<std::uint32_t> session = 1) {
        Windows::Hooks hooks;
        hooks.runner = &runner;
        hooks.pingHelper = [this]() -> QCoro::Task<bool> {
            ++pings;
            co_return pingAnswer;
        };
        hooks.shellRunas = [this](const QString &exe, const QString &args) {
            shellCalls << exe + QLatin1Char('|') + args;
            return shellCode;
        };
        // Notes the requested pause and returns at once: tests can check how long the code meant
        // to wait without waiting.
        hooks.sleep = [this](std::chrono::milliseconds d) -> QCoro::Task<void> {
            sleeps << d;
            co_return;
        };
        hooks.executablePath = QStringLiteral(R"(C:\Program Files\Tidewell\Tidewell.exe)");
        hooks.helperPath = kHelperPath;
        hooks.ownPid = ownPid;
        hooks.ownSession = session;
        return Windows(hooks);
    }
};

// Keeps the padding and line ends of sc's output, so the state has to be found in text laid out
// like the real one.
CommandOutput running() {
    return {
        0,
        QStringLiteral(
            "SERVICE_NAME: TidewellHelperService\r\n        STATE              : 4  RUNNING\r\n")};
}
CommandOutput stopped() {
    return {
        0,
        QStringLiteral(
            "SERVICE_NAME: TidewellHelperService\r\n        STATE              : 1  STOPPED\r\n")};
}
// 1060 is Windows' error number for a service that isn't installed; sc also returns it as its exit
// code.
CommandOutput missing() {
    return {1060, QStringLiteral("[SC] EnumQueryServicesStatus:OpenService FAILED 1060\r\n")};
}

// One row as tasklist prints it in CSV form without a header: image, PID, session name, session
// number, memory. The memory field has a comma inside its quotes, so splitting the row at every
// comma would give wrong columns.
QString csv(const QString &image, int pid, int session) {
    return QStringLiteral("\"%1\",\"%2\",\"Console\",\"%3\",\"10,000 K\"\r\n")
        .arg(image)
        .arg(pid)
        .arg(session);
}

} // namespace

// The ping is asked only when sc reports the service as running, which the expected ping counts
// pin down. The stopped and missing cases would get a true ping, and it must not change their
// result.
TEST(WindowsService, StateFromScQueryAndPing) {
    struct Case {
        CommandOutput query;
        bool ping;
        WindowsHelperServiceStatus expected;
        int pings;
    };
    const Case cases[] = {
        {running(), true, WindowsHelperServiceStatus::running, 1},
        {running(), false, WindowsHelperServiceStatus::presence,
         1}, // other version or not answering
        {stopped(), true, WindowsHelperServiceStatus::presence, 0},
        {missing(), true, WindowsHelperServiceStatus::none, 0},
    };
    for (const auto &c : cases) {
        Fixture f;
        f.runner.script[kScQuery] = c.query;
        f.pingAnswer = c.ping;
        Windows w = f.make();
        EXPECT_EQ(tw::test::runTask(w.checkService()), c.expected)
            << c.query.standardOutput.toStdString();
        EXPECT_EQ(f.pings, c.pings);
    }
}

TEST(WindowsService, EngineStartAsksForTheServiceStateNotOnlyThePing) {
    // The engine transport's "is the helper service there" is checkIsAdmin: a
    // service that answers its ping but is not reported running doesn't count.
    struct Case {
        CommandOutput query;
        bool ping;
        bool expected;
    };
    const Case cases[] = {
        {running(), true, true},
        {running(), false, false},
        {stopped(), true, false},
        {missing(), true, false},
    };
    for (const auto &c : cases) {
        Fixture f;
        f.runner.script[kScQuery] = c.query;
        f.pingAnswer = c.ping;
        Windows w = f.make();
        // System keeps a pointer to the Windows object and the Request's check refers to System.
        // Declared in this order, they are destroyed in reverse, so none outlives what it uses.
        System sys(System::Hooks{&w, {}, {}, {}});
        Request r;
        r.setServiceCheck([&sys] { return sys.checkIsAdmin(); });
        EXPECT_EQ(tw::test::runTask(r.ping()), c.expected) << c.query.standardOutput.toStdString();
        EXPECT_TRUE(f.runner.calls.contains(kScQuery));
    }
    // An "sc" that can't run: false and a log line, never an error.
    Fixture f;
    // Names the program, not a whole command line: each call of sc fails to start.
    f.runner.failing << QStringLiteral("sc");
    Windows w = f.make();
    System sys(System::Hooks{&w, {}, {}, {}});
    Request r;
    r.setServiceCheck([&sys] { return sys.checkIsAdmin(); });
    LogCapture log;
    EXPECT_FALSE(tw::test::runTask(r.ping()));
    EXPECT_TRUE(log.contains(QStringLiteral("[Client] checkIsAdmin error: sc: not found")));
}

// Windows passes the failure on as a CommandError. Turning it into false and a log line is done
// further up, in Request's ping, as the test above shows.
TEST(WindowsService, ScThatCannotRunRaises) {
    Fixture f;
    f.runner.failing << QStringLiteral("sc");
    Windows w = f.make();
    EXPECT_THROW(tw::test::runTask(w.checkService()), CommandError);
}

// A service that runs and answers its ping yields "none", meaning nothing had to be done. It must
// be found before the port is looked at and before a prompt would appear.
TEST(WindowsService, RunningServiceNeedsNoPrompt) {
    Fixture f;
    f.runner.script[kScQuery] = running();
    Windows w = f.make();
    System sys(System::Hooks{&w, {}, {}, {}});
    EXPECT_EQ(tw::test::runTask(sys.authorizeCore()), AuthorizeCode::none);
    EXPECT_TRUE(f.shellCalls.isEmpty());
    EXPECT_FALSE(f.runner.calls.contains(kNetstat));
}

TEST(WindowsService, InstallWithoutServiceHasNoDeleteStep) {
    Fixture f;
    f.runner.script[kScQuery] = missing();
    Windows w = f.make();
    System sys(System::Hooks{&w, {}, {}, {}});
    LogCapture log;
    EXPECT_EQ(tw::test::runTask(sys.authorizeCore()), AuthorizeCode::success);
    ASSERT_EQ(f.shellCalls.size(), 1);
    // The escaped inner quotes become part of the registered path; without them the space in
    // "Program Files" would split it. cmd.exe is needed for the &&, which starts the service only
    // if creating it succeeded.
    EXPECT_EQ(
        f.shellCalls[0],
        QStringLiteral(
            R"(cmd.exe|/c sc create TidewellHelperService binPath= "\"C:\Program Files\Tidewell\TidewellHelperService.exe\"" start= auto && sc start TidewellHelperService)"));
    // The only pause of the installation. Both its length and the fact that there is just one are
    // part of the check.
    EXPECT_EQ(f.sleeps, (QList<std::chrono::milliseconds>{std::chrono::milliseconds(300)}));
    EXPECT_TRUE(log.contains(QStringLiteral("[Client] windows runas: cmd.exe /c sc create")));
    EXPECT_TRUE(log.contains(QStringLiteral("resultCode:42")));
}

// A service that exists but doesn't run may be outdated, so it is removed before being created
// again. All steps are chained into one command, which is why a single elevated call, and so a
// single prompt, is enough.
TEST(WindowsService, StoppedServiceIsDeletedFirst) {
    Fixture f;
    f.runner.script[kScQuery] = stopped();
    Windows w = f.make();
    EXPECT_TRUE(tw::test::runTask(w.registerService()));
    ASSERT_EQ(f.shellCalls.size(), 1);
    EXPECT_TRUE(f.shellCalls[0].startsWith(QStringLiteral(
        "cmd.exe|/c sc delete TidewellHelperService /force && sc create TidewellHelperService")));
}

// The code 5 is not above 32, so runas reports false, and authorizeCore turns that into an error
// and not into "none" or "success".
TEST(WindowsService, DeclinedPromptIsAnError) {
    Fixture f;
    f.runner.script[kScQuery] = missing();
    f.shellCode = 5; // SE_ERR_ACCESSDENIED: the customer said no
    Windows w = f.make();
    System sys(System::Hooks{&w, {}, {}, {}});
    EXPECT_EQ(tw::test::runTask(sys.authorizeCore()), AuthorizeCode::error);
}

// ShellExecute reports success by a value greater than 32, so 33 and 32 test both sides of the
// boundary.
TEST(WindowsService, RunasSucceedsAbove32) {
    // The first element spells out the pair type because the plain braces after it can't supply
    // one; the list takes its type from that element.
    for (const auto &[code, expected] :
         {std::pair<std::intptr_t, bool>{42, true}, {33, true}, {32, false}, {2, false}}) {
        Fixture f;
        f.shellCode = code;
        Windows w = f.make();
        EXPECT_EQ(tw::test::runTask(w.runas(QStringLiteral("x.exe"), QStringLiteral("-a"))),
                  expected)
            << code;
    }
}

// The path from port to process: netstat's last column gives PID 4242 for port 47890, tasklist
// gives that PID's image name, and since it is the helper's own, taskkill ends it. The
// installation then goes on to its one prompt.
TEST(WindowsService, OldHelperOnThePortIsEnded) {
    Fixture f;
    f.runner.script[kScQuery] = stopped();
    f.runner.script[kNetstat] = {
        0, QStringLiteral(
               "  TCP    127.0.0.1:47890        0.0.0.0:0              LISTENING       4242\r\n")};
    f.runner.script[QStringLiteral("tasklist /FI PID eq 4242 /FO CSV /NH")] = {
        0, csv(QStringLiteral("TidewellHelperService.exe"), 4242, 0)};
    Windows w = f.make();
    EXPECT_TRUE(tw::test::runTask(w.registerService()));
    EXPECT_TRUE(f.runner.calls.contains(QStringLiteral("taskkill /PID 4242 /F")));
    EXPECT_EQ(f.shellCalls.size(), 1);
}

TEST(WindowsService, OtherProgramOnThePortIsReportedNotKilled) {
    Fixture f;
    f.runner.script[kScQuery] = missing();
    f.runner.script[kNetstat] = {
        0, QStringLiteral(
               "  TCP    0.0.0.0:47890          0.0.0.0:0              LISTENING       777\r\n")};
    f.runner.script[QStringLiteral("tasklist /FI PID eq 777 /FO CSV /NH")] = {
        0, csv(QStringLiteral("database.exe"), 777, 0)};
    Windows w = f.make();
    LogCapture log;
    EXPECT_FALSE(tw::test::runTask(w.registerService()));
    EXPECT_FALSE(f.runner.calls.join(QLatin1Char('\n')).contains(QStringLiteral("taskkill")));
    EXPECT_TRUE(f.shellCalls.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("端口 47890 被其他程序占用: database.exe (PID 777)")));
}

TEST(WindowsService, UnsafeHelperPathIsRefused) {
    Fixture f;
    f.runner.script[kScQuery] = missing();
    // The hooks are filled in by hand because make() always uses the normal helper path.
    Windows::Hooks hooks;
    hooks.runner = &f.runner;
    hooks.pingHelper = []() -> QCoro::Task<bool> { co_return false; };
    hooks.shellRunas = [&](const QString &, const QString &) {
        f.shellCalls << QStringLiteral("called");
        return std::intptr_t(42);
    };
    hooks.sleep = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
    hooks.executablePath = QStringLiteral(R"(C:\a&calc\Tidewell.exe)");
    // cmd.exe treats & as the end of one command and the start of the next, so this path would
    // break the install line in two. It has to be refused before the elevated call, which the
    // empty list of shell calls proves.
    hooks.helperPath = QStringLiteral(R"(C:\a&calc\TidewellHelperService.exe)");
    hooks.ownPid = 1;
    Windows w(hooks);
    EXPECT_FALSE(tw::test::runTask(w.registerService()));
    EXPECT_TRUE(f.shellCalls.isEmpty());
}

// The app is PID 100 in session 1. Of the four listed processes, 101 and 200 are ended; 100 is the
// app itself. PID 201 is listed although session 1 was asked for, but its row says session 2, so
// the row's own session number has to be checked too.
TEST(WindowsCleanup, SparesOwnProcessAndOtherSessions) {
    Fixture f;
    f.runner.script[QStringLiteral(
        "tasklist /FI IMAGENAME eq Tidewell.exe /FI SESSION eq 1 /FO CSV /NH")] = {
        0,
        csv(QStringLiteral("Tidewell.exe"), 100, 1) + csv(QStringLiteral("Tidewell.exe"), 101, 1)};
    f.runner.script[QStringLiteral(
        "tasklist /FI IMAGENAME eq TidewellCore.exe /FI SESSION eq 1 /FO CSV /NH")] = {
        0, csv(QStringLiteral("TidewellCore.exe"), 200, 1) +
               csv(QStringLiteral("TidewellCore.exe"), 201, 2)};
    Windows w = f.make(100, 1);
    bool ownEngineStopped = false;
    // The app's own engine is stopped through this hook as part of the clean-up, besides the
    // search by image name.
    w.setOwnEngineStopper([&]() -> QCoro::Task<void> {
        ownEngineStopped = true;
        co_return;
    });
    LogCapture log;
    tw::test::runTask(w.killAllRelatedProcesses());
    EXPECT_TRUE(ownEngineStopped);
    EXPECT_TRUE(f.runner.calls.contains(QStringLiteral("taskkill /PID 101 /F")));
    EXPECT_TRUE(f.runner.calls.contains(QStringLiteral("taskkill /PID 200 /F")));
    EXPECT_FALSE(f.runner.calls.contains(QStringLiteral("taskkill /PID 100 /F"))); // the app itself
    EXPECT_FALSE(
        f.runner.calls.contains(QStringLiteral("taskkill /PID 201 /F"))); // another session
    EXPECT_TRUE(log.contains(QStringLiteral("已终止进程: Tidewell.exe")));
    EXPECT_TRUE(log.contains(QStringLiteral("已终止进程: TidewellCore.exe")));
    // No helper process was listed, and a line is written only for an image of which something was
    // ended.
    EXPECT_FALSE(log.contains(QStringLiteral("已终止进程: TidewellHelperService.exe")));
    EXPECT_EQ(f.sleeps, (QList<std::chrono::milliseconds>{std::chrono::milliseconds(1000)}));
}

// The app always finds itself in the list. That alone must neither count as a leftover nor produce
// a log line.
TEST(WindowsCleanup, NothingRunningLogsNothing) {
    Fixture f;
    f.runner.script[QStringLiteral(
        "tasklist /FI IMAGENAME eq Tidewell.exe /FI SESSION eq 1 /FO CSV /NH")] = {
        0, csv(QStringLiteral("Tidewell.exe"), 100, 1)};
    Windows w = f.make(100, 1);
    LogCapture log;
    tw::test::runTask(w.killAllRelatedProcesses());
    EXPECT_FALSE(f.runner.calls.join(QLatin1Char('\n')).contains(QStringLiteral("taskkill")));
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('\n')).toStdString();
}

// The final pass asks with the wildcard Tidewell*, so it also catches images the earlier passes
// don't name, such as the updater with PID 300. The app matches the wildcard too and has to be
// spared again.
TEST(WindowsCleanup, LeftoversAreEndedInTheFinalPass) {
    Fixture f;
    f.runner.script[QStringLiteral(
        "tasklist /FI IMAGENAME eq Tidewell* /FI SESSION eq 1 /FO CSV /NH")] = {
        0, csv(QStringLiteral("Tidewell.exe"), 100, 1) +
               csv(QStringLiteral("TidewellUpdater.exe"), 300, 1)};
    Windows w = f.make(100, 1);
    LogCapture log;
    tw::test::runTask(w.killAllRelatedProcesses());
    EXPECT_TRUE(log.contains(QStringLiteral("检测到残留进程，进行最终清理")));
    EXPECT_TRUE(f.runner.calls.contains(QStringLiteral("taskkill /PID 300 /F")));
    EXPECT_FALSE(f.runner.calls.contains(QStringLiteral("taskkill /PID 100 /F")));
}

// Two levels catch the failure: one line names the image being ended, the other reports the
// clean-up as a whole. It runs on exit, where an exception would have no useful receiver.
TEST(WindowsCleanup, FailuresAreLoggedNeverRaised) {
    Fixture f;
    f.runner.failing << QStringLiteral("tasklist");
    Windows w = f.make(100, 1);
    LogCapture log;
    EXPECT_NO_THROW(tw::test::runTask(w.killAllRelatedProcesses()));
    EXPECT_TRUE(log.contains(QStringLiteral("终止进程 Tidewell.exe 失败: tasklist: not found")));
    EXPECT_TRUE(log.contains(QStringLiteral("终止相关进程失败: tasklist: not found")));
}

// With no session known, the query can't be narrowed and PID 200 might belong to another user, so
// nothing is ended even though the row has a session number.
TEST(WindowsCleanup, UnknownSessionTouchesNobodyElse) {
    Fixture f;
    f.runner.script[QStringLiteral("tasklist /FI IMAGENAME eq TidewellCore.exe /FO CSV /NH")] = {
        0, csv(QStringLiteral("TidewellCore.exe"), 200, 1)};
    Windows w = f.make(100, std::nullopt);
    tw::test::runTask(w.killAllRelatedProcesses());
    EXPECT_FALSE(f.runner.calls.join(QLatin1Char('\n')).contains(QStringLiteral("taskkill")));
}

// With no Windows object the ping is the only evidence: true means nothing needs doing, false is
// an error, because there is no service that could be installed.
TEST(SystemQueries, WithoutWindowsOperationsThePingDecides) {
    for (const bool answer : {true, false}) {
        System sys(
            System::Hooks{nullptr, [answer]() -> QCoro::Task<bool> { co_return answer; }, {}, {}});
        EXPECT_EQ(tw::test::runTask(sys.checkIsAdmin()), answer);
        EXPECT_EQ(tw::test::runTask(sys.authorizeCore()),
                  answer ? AuthorizeCode::none : AuthorizeCode::error);
    }
    // Hooks left entirely empty must still give a usable object for queries that need none of
    // them.
    System sys(System::Hooks{});
    EXPECT_GT(sys.version(), 0);
}

// The window's hooks are handed over after construction. back() only hides and exit() only closes:
// each counter ends at 1, so neither call triggers the other's hook.
TEST(SystemQueries, BackAndExitUseTheWindow) {
    int hidden = 0;
    int closed = 0;
    System sys(System::Hooks{});
    sys.setWindowHooks([&] { ++hidden; }, [&] { ++closed; });
    sys.back();
    sys.exit();
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(closed, 1);
}

// sh is the program under test here, not a helper of the runner: the quotes and && sit in one
// argument and are read by sh itself. Exit code 3 comes back as a result.
TEST(CommandRunnerTest, RealProgramsRunWithoutAShell) {
    ProcessCommandRunner runner;
    const CommandOutput out = tw::test::runTask(runner.run(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo 'a;b' && exit 3")}));
    EXPECT_EQ(out.exitCode, 3);
    EXPECT_EQ(out.standardOutput, QStringLiteral("a;b\n"));
    // Arguments reach the program as they are: nothing is interpreted by a shell.
    const CommandOutput echo =
        tw::test::runTask(runner.run(QStringLiteral("echo"), {QStringLiteral("$HOME && x")}));
    EXPECT_EQ(echo.standardOutput, QStringLiteral("$HOME && x\n"));
    // Only a program that can't be started raises an error; a program that ran and failed is
    // reported by its exit code, as above.
    EXPECT_THROW(tw::test::runTask(runner.run(QStringLiteral("tw-no-such-program"), {})),
                 CommandError);
}
