/*
 * Manages the Windows helper service and ends the app's related processes by running system
 * commands, whose text output the platform parsers read. checkService tells a missing, a present
 * and an answering service apart; registerService builds on it and clears the helper's port before
 * it launches an elevated install. killAllRelatedProcesses stops the engine first, then ends
 * processes by image name through endProcesses. Commands go through the runner in m_hooks; the
 * constructor fills the hooks its caller left out, so the methods call them without checking.
 */
#include "system/windows.h"

#include "base/process_wide.h"

#include "log/common_print.h"
#include "platform/elevation.h"
#include "platform/process_info.h"
#include "platform/windows_commands.h"
#include "system/app_path.h"
#include "system/request.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroTimer>

namespace tw {

namespace {

struct QtCommand {
    QString program;
    QStringList args;
};

QtCommand toQt(const platform::CommandLine &cmd) {
    QtCommand out{QString::fromStdString(cmd.program), {}};
    for (const auto &arg : cmd.args)
        out.args << QString::fromStdString(arg);
    return out;
}

// The command is taken by value and its Qt form kept in the coroutine's frame, so both last until
// the process ends; the runner is only referenced and must outlive the wait.
[[nodiscard]] QCoro::Task<CommandOutput> runCommand(CommandRunner &runner,
                                                    platform::CommandLine cmd) {
    const QtCommand qt = toQt(cmd);
    auto running = runner.run(qt.program, qt.args);
    co_return co_await running;
}

std::string utf8(const QString &text) {
    return text.toStdString();
}

} // namespace

[[nodiscard]] QCoro::Task<void> sleepFor(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

QCoro::Task<CommandOutput> ProcessCommandRunner::run(QString program, QStringList arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QIODevice::ReadOnly);
    // Waits for the start or its failure (the awaitable for the start alone
    // would wait out its whole time-out for a program that can't start).
    bool started = process.state() == QProcess::Running;
    // Three things end the wait: the started signal, an error, or 30 s. Both signals restart the
    // gate at 0 ms, so the coroutine goes on from the event loop and not from inside the process's
    // own signal.
    if (process.state() == QProcess::Starting) {
        QTimer gate;
        gate.setSingleShot(true);
        QObject::connect(&process, &QProcess::started, &gate, [&] {
            started = true;
            gate.start(0);
        });
        QObject::connect(&process, &QProcess::errorOccurred, &gate, [&gate] { gate.start(0); });
        gate.start(std::chrono::milliseconds(30000));
        co_await gate;
    }
    // A start error and the 30 s time-out both leave the flag false and raise here.
    if (!started)
        throw CommandError(program + QStringLiteral(": ") + process.errorString());
    auto processWatch = qCoro(process);
    auto waitingForFinished = processWatch.waitForFinished(std::chrono::milliseconds(-1));
    co_await waitingForFinished;
    CommandOutput out;
    // A crashed process has no meaningful exit code, so it gives -1, which callers that test for 0
    // take as failure.
    out.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    out.standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
    co_return out;
}

Windows::Windows(QObject *parent)
    : Windows(Hooks{}, parent) {}

Windows::Windows(Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks)) {
    // m_hooks.runner is a plain pointer: the default runner is owned by m_ownRunner, one handed in
    // stays the caller's and must outlive this object.
    if (!m_hooks.runner) {
        m_ownRunner = std::make_unique<ProcessCommandRunner>();
        m_hooks.runner = m_ownRunner.get();
    }
    if (!m_hooks.pingHelper)
        m_hooks.pingHelper = [] { return request().pingHelper(); };
    if (!m_hooks.shellRunas)
        m_hooks.shellRunas = [](const QString &exe, const QString &args) {
            return platform::shellExecuteRunas(utf8(exe), utf8(args));
        };
    if (!m_hooks.sleep)
        m_hooks.sleep = [](std::chrono::milliseconds d) { return sleepFor(d); };
    if (m_hooks.executablePath.isEmpty())
        m_hooks.executablePath = QCoreApplication::applicationFilePath();
    if (m_hooks.helperPath.isEmpty())
        m_hooks.helperPath = appPath().helperPath();
    // PID 0 stands for not given. The session is read only together with the PID, so a caller who
    // sets a PID keeps its own session value, even an empty one.
    if (m_hooks.ownPid == 0) {
        m_hooks.ownPid = platform::currentProcessId();
        m_hooks.ownSession = platform::currentSessionId();
    }
}

// A non-zero exit of the query counts as no service. Past that, a service that isn't running and
// one that runs but doesn't answer its ping both give presence, so registerService goes on to
// install in either case.
QCoro::Task<WindowsHelperServiceStatus> Windows::checkService() {
    const platform::CommandLine cmd_ = platform::scQueryCommand();
    auto runningCommand = runCommand(*m_hooks.runner, cmd_);
    const CommandOutput out = co_await runningCommand;
    if (out.exitCode != 0)
        co_return WindowsHelperServiceStatus::none;
    if (!platform::scQueryShowsRunning(utf8(out.standardOutput)))
        co_return WindowsHelperServiceStatus::presence;
    auto pingingHelper = m_hooks.pingHelper();
    const bool answers = co_await pingingHelper;
    if (answers)
        co_return WindowsHelperServiceStatus::running;
    co_return WindowsHelperServiceStatus::presence;
}

QCoro::Task<QString> Windows::imageOfPid(std::uint32_t pid) {
    const platform::CommandLine cmd_ = platform::tasklistPidCommand(pid);
    auto runningCommand = runCommand(*m_hooks.runner, cmd_);
    const CommandOutput out = co_await runningCommand;
    // The PID is compared again in the parsed rows; with no matching row the name is empty, as
    // when the process has ended in the meantime.
    for (const auto &entry : platform::parseTasklistCsv(utf8(out.standardOutput))) {
        if (entry.pid == pid)
            co_return QString::fromStdString(entry.image);
    }
    co_return QString();
}

QCoro::Task<bool> Windows::freeHelperPort() {
    const platform::CommandLine cmd_ = platform::netstatCommand();
    auto runningCommand = runCommand(*m_hooks.runner, cmd_);
    const CommandOutput out = co_await runningCommand;
    const auto pids = platform::listeningPids(utf8(out.standardOutput.trimmed()), helper::kPort);
    const QString helperImage =
        QString::fromStdString(platform::relatedImageNames(utf8(m_hooks.executablePath)).helper);
    bool free = true;
    // The loop goes on after a foreign holder is found, so each one is logged and earlier helpers
    // are still ended, though the answer is already false.
    for (const auto pid : pids) {
        auto readingImage = imageOfPid(pid);
        const QString image = co_await readingImage;
        // Only an earlier helper service is ended; another program's socket
        // is reported, never killed.
        if (!platform::sameImageName(utf8(image), utf8(helperImage))) {
            commonPrint().log(QStringLiteral("端口 %1 被其他程序占用: %2 (PID %3)")
                                  .arg(helper::kPort)
                                  .arg(image.isEmpty() ? QStringLiteral("?") : image)
                                  .arg(pid));
            free = false;
            continue;
        }
        const platform::CommandLine cmd_ = platform::taskkillPidCommand(pid);
        auto killing = runCommand(*m_hooks.runner, cmd_);
        co_await killing;
    }
    co_return free;
}

// True means that the service already runs or that the elevated command was launched; false that
// another program holds the port, the helper path was refused or the launch failed. The port comes
// first because a new service can't listen on one still taken.
QCoro::Task<bool> Windows::registerService() {
    auto checkingService = checkService();
    const WindowsHelperServiceStatus status = co_await checkingService;
    if (status == WindowsHelperServiceStatus::running)
        co_return true;
    auto freeingHelperPort = freeHelperPort();
    const bool portFree = co_await freeingHelperPort;
    if (!portFree)
        co_return false;
    // The second argument tells the builder whether a service is already registered. A refused
    // path gives no line, and then nothing is run elevated.
    const auto line = platform::serviceInstallCommandLine(
        utf8(m_hooks.helperPath), status == WindowsHelperServiceStatus::presence);
    if (!line) {
        commonPrint().log(QStringLiteral("registerService: refused helper path ") +
                          m_hooks.helperPath);
        co_return false;
    }
    auto elevating = runas(QStringLiteral("cmd.exe"), QString::fromStdString(*line));
    const bool launched = co_await elevating;
    // The elevated command runs in a process of its own, so the pause gives it time to finish
    // before the caller goes on.
    auto sleeping = m_hooks.sleep(kInstallSettle);
    co_await sleeping;
    co_return launched;
}

QCoro::Task<bool> Windows::runas(QString executable, QString arguments) {
    const std::intptr_t code = m_hooks.shellRunas(executable, arguments);
    commonPrint().log(QStringLiteral("windows runas: %1 %2 resultCode:%3")
                          .arg(executable, arguments)
                          .arg(static_cast<qint64>(code)));
    co_return platform::shellExecuteSucceeded(code);
}

QCoro::Task<int> Windows::endProcesses(QString imageFilter, QString image, bool prefix) {
    const platform::CommandLine cmd_ =
        platform::tasklistImageCommand(utf8(imageFilter), m_hooks.ownSession);
    auto runningCommand = runCommand(*m_hooks.runner, cmd_);
    const CommandOutput out = co_await runningCommand;
    if (!m_hooks.ownSession)
        co_return 0; // without knowing our session, nobody else's process is touched
    // This process's own PID goes along because killAllRelatedProcesses also asks for the app's
    // own image. With prefix set, image is the start of a name instead of a whole one.
    const auto pids =
        platform::processesToEnd(platform::parseTasklistCsv(utf8(out.standardOutput)), utf8(image),
                                 prefix, m_hooks.ownPid, *m_hooks.ownSession);
    int ended = 0;
    for (const auto pid : pids) {
        const platform::CommandLine cmd_ = platform::taskkillPidCommand(pid);
        auto killing = runCommand(*m_hooks.runner, cmd_);
        const CommandOutput kill = co_await killing;
        // Only a taskkill that exits with 0 counts: exit codes 0, 1 and 0 for three PIDs give 2.
        if (kill.exitCode == 0)
            ++ended;
        else
            commonPrint().log(QStringLiteral("终止进程 %1 失败: taskkill PID %2 exit code %3")
                                  .arg(image)
                                  .arg(pid)
                                  .arg(kill.exitCode));
    }
    co_return ended;
}

// The engine gets its own stop before anything is killed by name. Each step catches its own
// failure, so one image that can't be listed doesn't keep the next from being ended, and the outer
// catch logs what is left instead of raising to the caller.
QCoro::Task<void> Windows::killAllRelatedProcesses() {
    try {
        if (m_ownEngineStopper) {
            try {
                auto ownEngineStopperTask = m_ownEngineStopper();
                co_await ownEngineStopperTask;
            } catch (const std::exception &e) {
                commonPrint().log(QStringLiteral("终止进程 engine 失败: ") +
                                  QString::fromUtf8(e.what()));
            }
        }
        const auto names = platform::relatedImageNames(utf8(m_hooks.executablePath));
        const QStringList images{QString::fromStdString(names.app),
                                 QString::fromStdString(names.core),
                                 QString::fromStdString(names.helper)};
        for (const QString &image : images) {
            try {
                auto endingProcesses = endProcesses(image, image, false);
                const int ended = co_await endingProcesses;
                if (ended > 0)
                    commonPrint().log(QStringLiteral("已终止进程: ") + image);
            } catch (const std::exception &e) {
                commonPrint().log(
                    QStringLiteral("终止进程 %1 失败: %2").arg(image, QString::fromUtf8(e.what())));
            }
        }
        auto sleeping = m_hooks.sleep(kCleanupPause);
        co_await sleeping;
        const QString base = QString::fromStdString(names.base);
        const platform::CommandLine cmd_ =
            platform::tasklistImageCommand(utf8(base + QLatin1Char('*')), m_hooks.ownSession);
        auto runningCommand = runCommand(*m_hooks.runner, cmd_);
        const CommandOutput out = co_await runningCommand;
        // The session is tested first because it is dereferenced in the same condition. With the
        // base name "app" the filter is "app*", which also finds images the exact names above
        // missed; endProcesses then lists them afresh, so it works on current PIDs.
        if (m_hooks.ownSession &&
            !platform::processesToEnd(platform::parseTasklistCsv(utf8(out.standardOutput)),
                                      utf8(base), true, m_hooks.ownPid, *m_hooks.ownSession)
                 .empty()) {
            commonPrint().log(QStringLiteral("检测到残留进程，进行最终清理"));
            const QString filter = base + QLatin1Char('*');
            auto endingLeftovers = endProcesses(filter, base, true);
            co_await endingLeftovers;
        }
    } catch (const std::exception &e) {
        commonPrint().log(QStringLiteral("终止相关进程失败: ") + QString::fromUtf8(e.what()));
    }
}

// System takes null as a platform without Windows operations.
Windows *windows() {
    return ProcessWide<Windows>::find();
}

} // namespace tw
