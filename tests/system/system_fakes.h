#pragma once

// Small fakes for the system-integration tests.

#include "log/common_print.h"
#include "log_capture.h"
#include "run_task.h"
#include "system/windows.h"

#include <QEventLoop>
#include <QObject>
#include <QStringList>

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

namespace tw::test {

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

} // namespace tw::test
