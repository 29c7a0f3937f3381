// The engine slot with this platform's real process back end and the fake
// engine program.
#include "test_paths.h"
#include "wait_until.h"

#include "hub/engine_process.h"
#include "hub/engine_slot.h"
#include "hub/log_ring.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace tw::service;
using namespace tw::service::test;

namespace {

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

class HelperEngineProcess : public ::testing::Test {
protected:
    std::shared_ptr<LogRing> ring = std::make_shared<LogRing>();
    EngineSlot slot{makeSystemLauncher(), ring};

    bool logsContain(const std::string &part) {
        return waitUntil([&] { return contains(ring->collect(), part); });
    }
};

TEST_F(HelperEngineProcess, CollectsTheEnginesErrorOutputLineByLine) {
    ASSERT_EQ(slot.restartEngine(fakeEnginePath(), "7890"), "");
    EXPECT_TRUE(slot.hasEngine());
    ASSERT_TRUE(logsContain("after bad\n"));
    // The last line has no line feed: it arrives when the engine has ended.
    EXPECT_FALSE(contains(ring->collect(), "last line without feed"));
    EXPECT_EQ(slot.stopEngine(), "");
    EXPECT_FALSE(slot.hasEngine());
    ASSERT_TRUE(logsContain("last line without feed\n"));

    std::string expected = "started argc=2 arg=7890\n\n";
#ifndef _WIN32
    // Only the pipe's write end was passed on to the engine.
    expected += "descriptors=0\n\n";
#endif
    expected += "\n\n" + std::string(100000, 'x') + "\n\n" +
                "bad \xEF\xBF\xBD\xEF\xBF\xBD line\n\nafter bad\n\nlast line without feed\n";
    EXPECT_EQ(ring->collect(), expected);
}

TEST_F(HelperEngineProcess, PassesAnArgumentWithBlanksAndQuotesAsOne) {
    const std::string argument = "a b \"c\" d\\";
    ASSERT_EQ(slot.restartEngine(fakeEnginePath(), argument), "");
    EXPECT_TRUE(logsContain("started argc=2 arg=" + argument + "\n"));
    slot.stopEngine();
}

#ifdef _WIN32
TEST_F(HelperEngineProcess, InheritsNoHandleButThePipe) {
    // An inheritable handle of the service (as a socket could be) stays behind.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetHandleInformation(event, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    const std::string arg = "probe:" + std::to_string(reinterpret_cast<uintptr_t>(event));
    ASSERT_EQ(slot.restartEngine(fakeEnginePath(), arg), "");
    EXPECT_TRUE(logsContain("\nprobe=closed\n")) << ring->collect().substr(0, 200);
    slot.stopEngine();
    CloseHandle(event);
}
#endif

TEST_F(HelperEngineProcess, AMissingEngineFileIsReportedWithTheSystemsText) {
    // A file name nothing builds (the build's own folder may hold the engine
    // stand-in under the engine's name). The folder exists, so the system
    // reports the file, not the path, as missing.
    const std::string missing =
        joinPath(ownExecutableFolder(), std::string("missing-") + kEngineFileName);
    std::string error = slot.restartEngine(missing, "7890");
    EXPECT_GT(error.size(), std::string(" (os error 2)").size());
    EXPECT_EQ(error.substr(error.size() - 13), " (os error 2)") << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
#ifndef _WIN32
    EXPECT_EQ(error, "No such file or directory (os error 2)");
#endif
    EXPECT_EQ(ring->collect(), error + "\n");
    EXPECT_FALSE(slot.hasEngine());
}

TEST_F(HelperEngineProcess, RefusesANulByteInTheArgument) {
    std::string error = slot.restartEngine(fakeEnginePath(), std::string("1\0"
                                                                         "2",
                                                                         3));
    EXPECT_EQ(error, "nul byte found in provided data");
    EXPECT_EQ(ring->collect(), error + "\n");
    EXPECT_FALSE(slot.hasEngine());
}

TEST_F(HelperEngineProcess, StopsAtOnceWhenTheEngineEndedByItself) {
    EXPECT_EQ(slot.stopEngine(), ""); // nothing to stop
    ASSERT_EQ(slot.restartEngine(fakeEnginePath(), "exit"), "");
    ASSERT_TRUE(logsContain("last line without feed\n")); // the engine has ended
    EXPECT_TRUE(slot.hasEngine());                        // nobody watches the engine
    auto before = std::chrono::steady_clock::now();
    slot.stopEngine();
    EXPECT_LT(std::chrono::steady_clock::now() - before, EngineSlot::kDefaultStopWait);
    EXPECT_FALSE(slot.hasEngine());
}

TEST_F(HelperEngineProcess, KeepsLinesOfSuccessiveEnginesInOrder) {
    ASSERT_EQ(slot.restartEngine(fakeEnginePath(), "1111"), "");
    ASSERT_TRUE(logsContain("after bad\n"));
    ASSERT_EQ(slot.restartEngine(fakeEnginePath(), "2222"), "");
    ASSERT_TRUE(logsContain("arg=2222"));
    slot.stopEngine();
    std::string logs = ring->collect();
    EXPECT_LT(logs.find("arg=1111"), logs.find("arg=2222"));
}

} // namespace
