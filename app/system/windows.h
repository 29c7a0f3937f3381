#pragma once

// Windows-only operations: the helper service's state ("sc query" and a
// ping), its installation through an elevated command shell, the "runas"
// launch, and the clean-up of the product's processes at exit.
//
// External programs run through a CommandRunner (QProcess in the app, a fake
// in tests); the shell launch, the own process's id and session and the waits
// are injectable, so the whole logic is tested on any platform.

#include "enum/enums.h"
#include "system/system_error.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tw {

struct CommandOutput {
    int exitCode = 0;
    QString standardOutput; // decoded in the system's code page
};

// A program that could not be run at all.
class CommandError : public SystemError {
public:
    using SystemError::SystemError;
};

class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // Runs the program without a shell, found through the search path, and
    // waits for it. Throws CommandError when it can't be started.
    [[nodiscard]] virtual QCoro::Task<CommandOutput> run(QString program,
                                                         QStringList arguments) = 0;
};

// The real runner (QProcess).
class ProcessCommandRunner : public CommandRunner {
public:
    [[nodiscard]] QCoro::Task<CommandOutput> run(QString program, QStringList arguments) override;
};

class Windows : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        CommandRunner *runner = nullptr;
        std::function<QCoro::Task<bool>()> pingHelper;
        // ShellExecute's code for the "runas" verb.
        std::function<std::intptr_t(const QString &, const QString &)> shellRunas;
        std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep;
        QString executablePath; // the running app's executable
        QString helperPath;     // AppPath.helperPath
        std::uint32_t ownPid = 0;
        std::optional<std::uint32_t> ownSession;
    };

    // The hooks of this process (QProcess, Request.pingHelper, ShellExecute, timers).
    Windows(QObject *parent = nullptr);
    explicit Windows(Hooks hooks, QObject *parent = nullptr);

    [[nodiscard]] QCoro::Task<WindowsHelperServiceStatus> checkService();
    [[nodiscard]] QCoro::Task<bool> registerService();
    [[nodiscard]] QCoro::Task<bool> runas(QString executable, QString arguments);
    // Never raises. Ends the app's own engine child first (see
    // setOwnEngineStopper), then leftovers of the product's names in the
    // customer's own session, never the app's own process.
    [[nodiscard]] QCoro::Task<void> killAllRelatedProcesses();

    // How the app's own engine child is ended by its handle (set by the
    // engine transport).
    void setOwnEngineStopper(std::function<QCoro::Task<void>()> stopper) {
        m_ownEngineStopper = std::move(stopper);
    }

    static constexpr std::chrono::milliseconds kInstallSettle{300};
    static constexpr std::chrono::milliseconds kCleanupPause{1000};

private:
    [[nodiscard]] QCoro::Task<QString> imageOfPid(std::uint32_t pid);
    [[nodiscard]] QCoro::Task<bool> freeHelperPort();
    [[nodiscard]] QCoro::Task<int> endProcesses(QString imageFilter, QString image, bool prefix);

    // The command runner used when the hooks give none.
    std::unique_ptr<CommandRunner> m_ownRunner;
    Hooks m_hooks;
    std::function<QCoro::Task<void>()> m_ownEngineStopper;
};

// The one instance, made by the composition root on Windows only (null
// elsewhere).
Windows *windows();

// Waits on the event loop.
[[nodiscard]] QCoro::Task<void> sleepFor(std::chrono::milliseconds duration);

} // namespace tw
