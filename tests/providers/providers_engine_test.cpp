// The update loop once against the engine stand-in (TidewellCore from
// TIDEWELL_TEST_BIN_DIR), started by a real ClashService: the listener is
// started before the first pass, and stopped with the loop.
#include "clash/clash_message.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "process_wide_environment.h"
#include "providers/update_loop.h"

#include "clash/clash_core.h"
#include "clash/clash_service.h"
#include "models/clash_runtime.h"
#include "models/traffic.h"

#include "run_task.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;
using namespace std::chrono_literals;

namespace {
// The code under test logs and fans engine events out through the app's
// process-wide objects.
const auto *const kProvidersEngineTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<tw::l10n::MessageLookup, tw::CommonPrint,
                                         tw::ClashMessage>);

TEST(UpdateLoopOnTheEngine, PassesRunWhileTheEngineListens) {
    // The stand-in counts traffic every 10 ms (inherited by the engine process).
    qputenv("TIDEWELL_STANDIN_EVENT_INTERVAL_MS", "10");
    ClashService::Options options;
    options.enginePath = QDir(qEnvironmentVariable("TIDEWELL_TEST_BIN_DIR"))
                             .filePath(QStringLiteral("TidewellCore"));
    ClashService service(options);
    ASSERT_TRUE(runTask(service.preload()));
    // Whether or not making the link already started the engine, start it
    // explicitly when nothing is under way.
    if (!service.isStarting() && !service.isConnected())
        runTask(service.reStart());
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.isConnected(); }, 20000))
        << "the engine stand-in did not connect";

    ClashCore core(service);
    UpdateLoop loop(core);
    loop.setInterval(10ms);
    QList<qsizetype> connections;
    QList<std::int64_t> uploads;
    const UpdateLoop::UpdateTask connectionsTask = [&core, &connections]() -> QCoro::Task<void> {
        auto asking = core.getConnections();
        connections << (co_await asking).size();
    };
    const UpdateLoop::UpdateTask trafficTask = [&core, &uploads]() -> QCoro::Task<void> {
        auto asking = core.getTraffic();
        const Traffic sample = co_await asking;
        uploads << sample.up().value();
    };
    runTask(loop.handleStart(QList<UpdateLoop::UpdateTask>{connectionsTask, trafficTask}));
    EXPECT_TRUE(loop.isLooping());
    ASSERT_TRUE(QTest::qWaitFor([&] { return uploads.contains(2048); }, 20000))
        << "no pass saw the engine's traffic";
    // The listener opens the engine's connections: the first pass saw them.
    EXPECT_EQ(connections.value(0), 2);
    EXPECT_EQ(connections.size(), uploads.size()) << "the tasks run in order, each pass";

    runTask(loop.handleStop());
    EXPECT_FALSE(loop.isLooping()); // no pass runs and none is armed
    EXPECT_EQ(runTask(core.getTraffic()).up().value(), 0) << "the listener was not stopped";
    runTask(service.shutdown());
    qunsetenv("TIDEWELL_STANDIN_EVENT_INTERVAL_MS");
}

} // namespace
