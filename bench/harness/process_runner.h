#pragma once

// Starting the benchmark programs: runs to the end with their output kept,
// and long-running window programs that the harness watches and then stops.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>

namespace tw::bench {

struct RunResult {
    bool ok = false; // started, ended by itself in time, exit code 0
    std::string out;
    std::string err;
    // What went wrong, for the table: "exit code 1: <last line of stderr>".
    std::string problem;
};

// Runs the program to its end, at most `timeoutMs`; a program still running
// then is killed.
RunResult runToEnd(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                   int timeoutMs);

// A program that runs until the harness stops it. Its output goes to a file
// in the harness's work folder, its last line quoted when it fails.
class RunningProgram {
public:
    RunningProgram(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                   const QString &logFile);
    ~RunningProgram();
    RunningProgram(const RunningProgram &) = delete;
    RunningProgram &operator=(const RunningProgram &) = delete;

    bool started() const { return m_started; }
    bool running() const;
    qint64 pid() const;
    // The monotonic clock read just before the program was spawned.
    std::int64_t spawnedAtNs() const { return m_spawnedAtNs; }
    // Asks the program to end, kills it after a grace period.
    void stop();
    // "exit code 1: <last line of its output>" or "<error>".
    std::string problem() const;

private:
    std::unique_ptr<QProcess> m_process;
    QString m_logFile;
    std::int64_t m_spawnedAtNs = 0;
    bool m_started = false;
};

// The program's path in the bin folder, or "" when it is not there.
QString programIn(const QString &binDir, const QString &name);
// Sleeps without an event loop (the harness has no window to keep alive).
void pause(int ms);

} // namespace tw::bench
