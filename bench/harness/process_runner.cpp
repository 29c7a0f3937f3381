/*
 * Runs child programs through QProcess in two ways. runToEnd blocks until the child ends and hands
 * back its output, while RunningProgram keeps a child alive between calls and sends its output to
 * a log file. Both turn a failed exit into text with exitProblem, which quotes the last line of
 * the output it is given. Waiting is done with QProcess's blocking calls, so the caller needs no
 * event loop.
 */
#include "process_runner.h"

#include "marks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace tw::bench {

namespace {

std::string lastLine(const QByteArray &text) {
    // Trimming comes first so that a closing newline leaves no empty last line: "a\nbad\n" gives
    // "bad". Empty text gives an empty string.
    const QList<QByteArray> lines = text.trimmed().split('\n');
    return lines.isEmpty() ? std::string() : lines.last().trimmed().toStdString();
}

std::string exitProblem(const QProcess &process, const QByteArray &output) {
    std::string why;
    // The exit code means something only after a normal exit, so a crash is told apart first.
    if (process.exitStatus() == QProcess::CrashExit)
        why = "crashed";
    else
        why = "exit code " + std::to_string(process.exitCode());
    const std::string line = lastLine(output);
    return line.empty() ? why : why + ": " + line;
}

} // namespace

QString programIn(const QString &binDir, const QString &name) {
    const QString path = QDir(binDir).filePath(name);
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable() ? path : QString();
}

void pause(int ms) {
    QThread::msleep(static_cast<unsigned long>(ms));
}

RunResult runToEnd(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                   int timeoutMs) {
    RunResult result;
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForStarted(10000)) {
        result.problem =
            "cannot start " + program.toStdString() + ": " + process.errorString().toStdString();
        return result;
    }
    // A child that reads its input sees the end of it at once instead of waiting until the
    // timeout.
    process.closeWriteChannel();
    const bool ended = process.waitForFinished(timeoutMs);
    if (!ended) {
        process.kill();
        process.waitForFinished(5000);
    }
    result.out = process.readAllStandardOutput().toStdString();
    const QByteArray err = process.readAllStandardError();
    result.err = err.toStdString();
    // Tested before the exit status, since a child killed above would otherwise be reported as
    // crashed. The division drops the fraction: 1500 ms reads "1 s".
    if (!ended)
        result.problem = "still running after " + std::to_string(timeoutMs / 1000) + " s";
    else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        result.problem = exitProblem(process, err);
    else
        result.ok = true;
    return result;
}

RunningProgram::RunningProgram(const QString &program, const QStringList &args,
                               const QProcessEnvironment &env, const QString &logFile)
    : m_process(std::make_unique<QProcess>())
    , m_logFile(logFile) {
    m_process->setProcessEnvironment(env);
    m_process->setStandardOutputFile(logFile);
    m_process->setStandardErrorFile(logFile, QIODevice::Append);
    m_process->setStandardInputFile(QProcess::nullDevice());
    // Read before start(), so times counted from it include the cost of spawning.
    m_spawnedAtNs = monotonicNs();
    m_process->start(program, args);
    m_started = m_process->waitForStarted(10000);
}

RunningProgram::~RunningProgram() {
    stop();
}

bool RunningProgram::running() const {
    // Lets QProcess notice an ended child without an event loop.
    m_process->waitForFinished(0);
    return m_process->state() == QProcess::Running;
}

qint64 RunningProgram::pid() const {
    return m_process->processId();
}

void RunningProgram::stop() {
    // Makes a repeated call harmless, such as the destructor's after an explicit stop().
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_process->terminate();
    if (!m_process->waitForFinished(5000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

std::string RunningProgram::problem() const {
    if (!m_started)
        return "cannot start " + m_process->program().toStdString() + ": " +
               m_process->errorString().toStdString();
    QFile log(m_logFile);
    const QByteArray output = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    return exitProblem(*m_process, output);
}

} // namespace tw::bench
