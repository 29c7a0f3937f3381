// Work nobody awaits: a failure is logged with what the work was, whether it
// fails at once or after waiting, and nothing reaches the caller.

#include "common/completer.h"
#include "log/spawn_logged.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tw;

namespace {

// The gate is taken by value because nobody awaits the task, which may outlive its caller's
// variables. Copies share one result: completing the test's copy resumes this one.
QCoro::Task<void> failAfter(Completer<int> gate, QString text) {
    QCoro::Task<int> waiting = gate.future();
    co_await waiting;
    throw std::runtime_error(text.toStdString());
}

QCoro::Task<int> answer(Completer<int> gate) {
    QCoro::Task<int> waiting = gate.future();
    co_return co_await waiting;
}

} // namespace

TEST(SpawnLogged, AFailureIsLoggedWithWhatTheWorkWasAndGoesNoFurther) {
    test::LogCapture log;
    Completer<int> open;
    // Completed beforehand, so the first job fails while spawnLogged is still running.
    open.complete(0);
    spawnLogged(failAfter(open, QStringLiteral("at once")), QStringLiteral("the first job"));
    Completer<int> gate;
    spawnLogged(failAfter(gate, QStringLiteral("later")), QStringLiteral("the second job"));
    EXPECT_TRUE(log.contains(QStringLiteral("the first job: at once")));
    EXPECT_FALSE(log.contains(QStringLiteral("the second job")));
    // Completing the gate resumes the second job within this call; the next line checks the log
    // without running an event loop.
    gate.complete(1);
    EXPECT_TRUE(log.contains(QStringLiteral("the second job: later")));
}

TEST(SpawnLogged, ASpawnedResultIsDroppedWithoutALogLine) {
    test::LogCapture log;
    Completer<int> gate;
    spawnLogged(ignoringResult(answer(gate)), QStringLiteral("the answer"));
    // The work finishes with 42, and ignoringResult discards it: success is silent.
    gate.complete(42);
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(u'\n').toStdString();
}
