#pragma once

// Fakes for the UI kit's helper tests: a scripted command runner and a
// collector of the app's log lines.

#include "system/common_print.h"
#include "system/windows.h"

#include <QObject>
#include <QStringList>

#include <map>

namespace tw::test {

// Answers "program arg ..." from a script (exit code 0 and no output when
// unknown); programs in `missing` can't be started.
class ScriptedRunner : public CommandRunner {
public:
    QCoro::Task<CommandOutput> run(QString program, QStringList arguments) override {
        const QString line = (QStringList{program} + arguments).join(QLatin1Char(' '));
        calls << line;
        if (missing.contains(program))
            throw CommandError(program + QStringLiteral(": not found"));
        const auto it = script.find(line);
        co_return it == script.end() ? CommandOutput{} : it->second;
    }
    std::map<QString, CommandOutput> script;
    QStringList missing;
    QStringList calls;
};

class LogLines {
public:
    LogLines() {
        m_connection = QObject::connect(&commonPrint(), &CommonPrint::logged,
                                        [this](const QString &line) { lines << line; });
    }
    ~LogLines() { QObject::disconnect(m_connection); }
    int count(const QString &text) const {
        int n = 0;
        for (const QString &line : lines)
            n += line.contains(text) ? 1 : 0;
        return n;
    }
    QStringList lines;

private:
    QMetaObject::Connection m_connection;
};

} // namespace tw::test
