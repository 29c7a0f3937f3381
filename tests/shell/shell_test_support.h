#pragma once

// Small helpers of the shell's tests (the log lines come from
// log_capture.h): an event-driven wait (for work that runs on another
// thread or process) and the delivery of queued events.

#include "log_capture.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace tw::test {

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
