// The update loop over an engine link that answers at once (or when told):
// order of the tasks, one loop only, failures, and stop and start racing.
#include "../system/system_fakes.h"
#include "providers/update_loop.h"

#include "clash/clash_core.h"
#include "clash/clash_handler_interface.h"
#include "common/completer.h"
#include "l10n/app_localizations.h"
#include "l10n/locale_id.h"
#include "models/core.h"

#include "run_task.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;
using namespace std::chrono_literals;

namespace {

// Answers every request with `answer`, at once or when released.
class InstantLink : public ClashHandlerInterface {
public:
    // The method of each request in the order sent, whether or not it has been answered.
    QStringList methods;
    // While true, replies are queued in held until release() or dropHeld().
    bool holding = false;
    // Becomes the data of a reply when the request arrives, so a later change does not affect
    // replies already held.
    bool answer = true;
    QList<Json> held;

    void sendMessage(const QString &text) override {
        const Json request = Json::parse(toStd(text));
        methods << QString::fromStdString(request.at("method").get<std::string>());
        // The reply repeats the request's method and id, which tell which request it belongs to.
        const Json reply = {
            {"method", request.at("method")}, {"data", answer}, {"id", request.at("id")}};
        // Even an immediate answer waits for the next turn of the event loop, so a reply never
        // arrives inside sendMessage itself.
        if (holding)
            held.append(reply);
        else
            QTimer::singleShot(0, this, [this, reply] { deliver(reply); });
    }
    void release() {
        // The list is emptied before the first delivery. A request sent in response can then queue
        // its own reply without changing the list being walked.
        for (const Json &reply : std::exchange(held, {}))
            deliver(reply);
    }
    void dropHeld() {
        held.clear();
        endOpenRequests(); // the engine went away
    }
    QCoro::Task<void> reStart() override { co_return; }
    QCoro::Task<bool> shutdown() override { co_return true; }
    QCoro::Task<bool> destroy() override { co_return true; }
    QCoro::Task<bool> preload() override { co_return true; }

private:
    void deliver(const Json &reply) { handleResult(fromJson<ActionResult>(reply)); }
};

// The link, the core and the loop are declared in the order they depend on each other: each takes
// a reference to the one before, and destruction runs the other way round.
class UpdateLoopTest : public ::testing::Test {
protected:
    UpdateLoopTest()
        : core(link)
        , loop(core) {
        // With no pause between passes the tests just have to turn the event loop.
        loop.setInterval(0ms);
    }
    // Runs the event loop until `passes` more passes have finished.
    void runPasses(int passes) {
        const int target = loop.passCount() + passes;
        // The limit turns a loop that has stopped into a failed test instead of a hang.
        for (int i = 0; i < 10000 && loop.passCount() < target; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        ASSERT_GE(loop.passCount(), target);
    }
    UpdateLoop::UpdateTask recorder(const QString &name) {
        // The captures live in the lambda object and not in the coroutine's frame, so whoever runs
        // the task must keep the lambda until it has finished.
        return [this, name]() -> QCoro::Task<void> {
            ran << name;
            co_return;
        };
    }

    InstantLink link;
    ClashCore core;
    UpdateLoop loop;
    QStringList ran;
};

TEST_F(UpdateLoopTest, StartAwaitsTheListenerThenRunsTheTasksInOrderEveryPass) {
    runTask(
        loop.handleStart(QList<UpdateLoop::UpdateTask>{recorder("runTime"), recorder("traffic")}));
    EXPECT_EQ(link.methods, QStringList{"startListener"});
    EXPECT_TRUE(loop.isLooping());
    runPasses(3);
    // Just the first six entries are compared, as a further pass may already have begun.
    EXPECT_EQ(ran.mid(0, 6),
              (QStringList{"runTime", "traffic", "runTime", "traffic", "runTime", "traffic"}));
    runTask(loop.handleStop());
    EXPECT_EQ(link.methods.last(), QStringLiteral("stopListener"));
    EXPECT_FALSE(loop.isLooping());
    // After the stop, fifty more turns of the event loop must not finish another pass.
    const int passes = loop.passCount();
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(loop.passCount(), passes);
}

TEST_F(UpdateLoopTest, AStartWhileRunningKeepsTheFirstTimeAndOneLoop) {
    QDateTime clock = QDateTime::fromSecsSinceEpoch(1000);
    loop.setClock([&] { return clock; });
    int concurrent = 0;
    int most = 0;
    auto counting = [&]() -> QCoro::Task<void> {
        // Counts the tasks now in progress. A second loop would enter while the first one waits
        // below and raise the maximum to 2.
        most = std::max(most, ++concurrent);
        Completer<bool> later; // a task that ends on a later turn
        QTimer::singleShot(0, [later]() mutable { later.complete(true); });
        co_await later.future();
        --concurrent;
    };
    runTask(loop.handleStart(QList<UpdateLoop::UpdateTask>{counting}));
    const QDateTime first = *loop.startTime();
    // If a repeated start recorded its own time, it would be 1005 seconds instead of 1000.
    clock = clock.addSecs(5);
    EXPECT_TRUE(loop.isStart());
    runTask(loop.handleStart()); // the engine restarted while connected
    runTask(loop.handleStart());
    runPasses(5);
    EXPECT_EQ(*loop.startTime(), first);
    EXPECT_EQ(most, 1) << "passes overlapped";
}

// Connected means the engine agreed: a refusal, a time-out or a lost link
// record no start time, run no task and name the reason.
TEST_F(UpdateLoopTest, AStartTheEngineDidNotMakeRaisesAndRecordsNothing) {
    enum class Outcome { refused, timeOut, lostLink };
    struct Case {
        const char *what;
        Outcome outcome;
        std::string reason;
    };
    const QList<Case> cases = {
        {"refused", Outcome::refused, "the engine refused to start"},
        {"time-out", Outcome::timeOut, "the engine did not answer in time"},
        {"lost link", Outcome::lostLink, "the engine did not answer in time"},
    };
    for (const Case &c : cases) {
        // Each case has its own link, core and loop, so no open request or start time carries over
        // from the case before.
        InstantLink caseLink;
        ClashCore caseCore(caseLink);
        UpdateLoop caseLoop(caseCore);
        caseLoop.setInterval(0ms);
        // A refusal is an answer of false that arrives at once. In the other two cases the answer
        // stays held and is never released, so the request ends by the time-out or by the lost
        // link.
        caseLink.answer = c.outcome != Outcome::refused;
        caseLink.holding = c.outcome != Outcome::refused;
        if (c.outcome == Outcome::timeOut)
            caseLink.setTimeoutOverride(1ms);
        // The start has already sent its request when this returns, so dropHeld() below finds an
        // open request to end.
        auto starting = caseLoop.handleStart(QList<UpdateLoop::UpdateTask>{recorder("task")});
        if (c.outcome == Outcome::lostLink)
            caseLink.dropHeld();
        // The error surfaces when the task is awaited, not when handleStart is called.
        try {
            runTask(std::move(starting));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EngineStartError &e) {
            EXPECT_EQ(std::string(e.what()), c.reason) << c.what;
        }
        // Gives a pass that was scheduled by mistake the chance to run and be noticed.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_FALSE(caseLoop.startTime().has_value()) << c.what;
        EXPECT_FALSE(caseLoop.isLooping()) << c.what;
        EXPECT_TRUE(ran.isEmpty()) << c.what;
    }
}

// The reason reaches the customer as it is, so it is in the interface's
// language.
TEST_F(UpdateLoopTest, TheReasonIsInTheInterfaceLanguage) {
    // The language loaded last stays loaded after the test. With "en" at the end, later tests that
    // compare English messages still find them.
    const struct {
        const char *locale;
        const char *refused;
    } cases[] = {{"ru", "ядро отказалось запускаться"},
                 {"zh_CN", "内核拒绝启动"},
                 {"en", "the engine refused to start"}};
    for (const auto &c : cases) {
        AppLocalizations::load(*LocaleId::fromString(QString::fromLatin1(c.locale)));
        InstantLink caseLink;
        ClashCore caseCore(caseLink);
        UpdateLoop caseLoop(caseCore);
        caseLink.answer = false;
        caseLink.holding = false;
        try {
            runTask(caseLoop.handleStart());
            ADD_FAILURE() << c.locale << ": no error";
        } catch (const EngineStartError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.refused)) << c.locale;
        }
    }
}

TEST_F(UpdateLoopTest, AFailingTaskIsLoggedAndTheLoopGoesOn) {
    LogCapture log;
    auto failing = []() -> QCoro::Task<void> {
        throw std::runtime_error("traffic unavailable");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself and not the task.
        co_return;
    };
    runTask(loop.handleStart(QList<UpdateLoop::UpdateTask>{failing, recorder("after")}));
    runPasses(2);
    EXPECT_TRUE(log.contains(QStringLiteral("traffic unavailable")));
    // A failure ends neither the pass it happens in nor the loop: the task after the failing one
    // still runs in each pass.
    EXPECT_GE(ran.count(QStringLiteral("after")), 2);
    EXPECT_TRUE(loop.isLooping());
}

TEST_F(UpdateLoopTest, AStopWhileTheListenerIsAskedStartsNothing) {
    link.holding = true;
    auto starting = loop.handleStart(QList<UpdateLoop::UpdateTask>{recorder("task")});
    EXPECT_FALSE(loop.startTime().has_value()) << "no start time before the engine agreed";
    // Replies already held stay held; just the stop's own request is answered without waiting.
    link.holding = false;
    auto stopping = loop.handleStop();
    link.release(); // the listener answers after the stop
    // The start that was overtaken ends normally. An error from it would be thrown here and fail
    // the test.
    runTask(std::move(starting));
    runTask(std::move(stopping));
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_FALSE(loop.isLooping());
    EXPECT_FALSE(loop.isStart());
}

TEST_F(UpdateLoopTest, AStopAndStartDuringAPassLeaveOneLoopWithTheNewTasks) {
    Completer<bool> gate;
    bool gated = true;
    // Waits on the gate the first time, which leaves its pass suspended while the test stops and
    // restarts the loop.
    auto slow = [&]() -> QCoro::Task<void> {
        ran << QStringLiteral("slow");
        if (gated) {
            // Copies of a Completer share one result, so completing gate below also wakes this
            // waiting copy.
            Completer<bool> waiting = gate;
            co_await waiting.future();
        }
    };
    auto starting = loop.handleStart(QList<UpdateLoop::UpdateTask>{slow});
    for (int i = 0; i < 50 && ran.isEmpty(); ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(ran, QStringList{"slow"}); // the first pass waits inside its task
    runTask(loop.handleStop());
    runTask(loop.handleStart(QList<UpdateLoop::UpdateTask>{recorder("new")}));
    // Should the old task wrongly run again, it would no longer wait, and its name would show up
    // in ran.
    gated = false;
    gate.complete(true);
    runPasses(3);
    // The old pass resumes after the new start, but its loop must not go on: "slow" appears once
    // and the new task alone follows.
    EXPECT_EQ(ran.mid(0, 3), (QStringList{"slow", "new", "new"}));
    runTask(std::move(starting));
}

} // namespace
