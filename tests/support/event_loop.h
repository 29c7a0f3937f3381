#pragma once

// Driving the event loop from a test: delivering what is queued now, and
// waiting for work done on another thread or in another process, which no
// clock of the test drives.

#include <QCoreApplication>
#include <QTest>

namespace tw::test {

// Delivers the events queued so far (zero-delay timers, queued calls). A few
// passes, since delivering one event may queue the next.
inline void drainEvents() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Runs the event loop until the condition holds; false when it still does not
// after `limitMs` (a safety net for a broken build, not a timing).
template <class Condition> [[nodiscard]] bool waitUntil(Condition condition, int limitMs = 10000) {
    return QTest::qWaitFor(condition, limitMs);
}

} // namespace tw::test
