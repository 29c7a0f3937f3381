#pragma once

// Small helpers of the shell's tests: the log lines written meanwhile, and
// an event-driven wait (for work that runs on another thread).

#include "system/common_print.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace tw::test {

class ShellLog {
public:
    ShellLog() {
        m_connection = QObject::connect(&commonPrint(), &CommonPrint::logged,
                                        [this](const QString &line) { lines << line; });
    }
    ~ShellLog() { QObject::disconnect(m_connection); }
    bool contains(const QString &text) const {
        for (const QString &line : lines)
            if (line.contains(text))
                return true;
        return false;
    }
    QStringList lines;

private:
    QMetaObject::Connection m_connection;
};

// Runs the event loop until the condition holds: for work done on another
// thread or in another process, which no clock of the test drives. Fails the
// test when it never holds.
template <class Condition> void waitUntil(Condition condition) {
    if (!QTest::qWaitFor(condition, 10000))
        ADD_FAILURE() << "the awaited condition never held";
}

// Delivers the events queued so far (zero-delay timers, queued calls).
inline void drainEvents() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace tw::test
