#pragma once

// Small fakes for the system-integration tests.

#include "common/common_print.h"
#include "common/windows.h"

#include <QEventLoop>
#include <QObject>
#include <QStringList>

#include <exception>
#include <stdexcept>
#include <functional>
#include <map>
#include <optional>

namespace tw::test {

// Runs a task to its end in a nested event loop and gives its result or
// raises its error (QCoro::waitFor would wait forever on an error).
template <class T>
T runTask(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    auto body = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                result = true;
            } else {
                result = co_await task;
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = body();
    if (!done)
        loop.exec();
    if (!done)
        throw std::logic_error("runTask: the event loop ended before the task");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Answers commands from a script keyed by "program arg1 arg2 ..." and records
// every call; unknown commands answer exit code 0 with no output.
class FakeCommandRunner : public CommandRunner {
public:
    QCoro::Task<CommandOutput> run(QString program, QStringList arguments) override {
        const QString line = (QStringList{program} + arguments).join(QLatin1Char(' '));
        calls << line;
        if (failing.contains(program))
            throw CommandError(program + QStringLiteral(": not found"));
        const auto it = script.find(line);
        co_return it == script.end() ? CommandOutput{} : it->second;
    }

    std::map<QString, CommandOutput> script;
    QStringList failing; // programs that can't be started
    QStringList calls;
};

// Collects the lines of the app's log while alive.
class LogCapture {
public:
    LogCapture() {
        m_connection = QObject::connect(&commonPrint(), &CommonPrint::logged,
                                        [this](const QString &line) { lines << line; });
    }
    ~LogCapture() { QObject::disconnect(m_connection); }
    bool contains(const QString &text) const {
        for (const auto &line : lines)
            if (line.contains(text))
                return true;
        return false;
    }
    QStringList lines;

private:
    QMetaObject::Connection m_connection;
};

} // namespace tw::test
