// The engine stand-in's load hooks: reading their values, the pace of the
// floods, the flood's requests and the live connections' counters.
#include "standin_hooks.h"
#include "standin_live_connections.h"
#include "standin_load.h"

#include <gtest/gtest.h>

#include <map>

using namespace standin;
using namespace std::chrono_literals;

namespace {

// Both ends of the range are accepted: 0 and 100000 pass, 100001 does not. Signs, blanks,
// fractions, trailing letters and empty text give no value instead of a partly read number.
TEST(StandinLoad, ParsesWholeNumbersInRange) {
    struct Case {
        const char *text;
        std::optional<long> value;
    };
    const Case cases[] = {{"0", 0},   {"5000", 5000}, {"100000", 100000}, {"100001", {}},
                          {"-1", {}}, {"+5", {}},     {"12x", {}},        {"1.5", {}},
                          {" 5", {}}, {"", {}},       {"99999999999", {}}};
    for (const Case &c : cases)
        EXPECT_EQ(parseCount(c.text, 0, 100000), c.value) << c.text;
}

TEST(StandinLoad, ReadsHooksAndRefusesBadValues) {
    std::map<std::string, std::string> vars;
    // The hooks are read through this lookup, so the test never touches the process's real
    // environment. An unset name gives an empty string, which readLoadHooks accepts as "not set".
    const auto env = [&vars](const char *name) {
        const auto it = vars.find(name);
        return it == vars.end() ? std::string() : it->second;
    };
    Hooks hooks;
    EXPECT_EQ(readLoadHooks(env, hooks), "");
    EXPECT_EQ(hooks.connections, 0);
    EXPECT_EQ(hooks.logRate, 0);
    EXPECT_EQ(hooks.requestRate, 0);

    vars = {{"TIDEWELL_STANDIN_CONNECTIONS", "5000"},
            {"TIDEWELL_STANDIN_LOG_RATE", "10000"},
            {"TIDEWELL_STANDIN_REQUEST_RATE", "1000"}};
    EXPECT_EQ(readLoadHooks(env, hooks), "");
    EXPECT_EQ(hooks.connections, 5000);
    EXPECT_EQ(hooks.logRate, 10000);
    EXPECT_EQ(hooks.requestRate, 1000);

    // A rate of 0 is refused when written out, although an unset rate also reads as 0. The two
    // rates have different upper limits: 100001 is too many requests, while the log rate is tried
    // with 2000000.
    const std::pair<const char *, const char *> refused[] = {
        {"TIDEWELL_STANDIN_CONNECTIONS", "many"},   {"TIDEWELL_STANDIN_CONNECTIONS", "100001"},
        {"TIDEWELL_STANDIN_LOG_RATE", "0"},         {"TIDEWELL_STANDIN_LOG_RATE", "-10"},
        {"TIDEWELL_STANDIN_LOG_RATE", "2000000"},   {"TIDEWELL_STANDIN_REQUEST_RATE", "0"},
        {"TIDEWELL_STANDIN_REQUEST_RATE", "1000x"}, {"TIDEWELL_STANDIN_REQUEST_RATE", "100001"},
    };
    for (const auto &[name, value] : refused) {
        // The map is replaced, not added to, so the error can come only from this one hook.
        vars = {{name, value}};
        Hooks fresh;
        const std::string error = readLoadHooks(env, fresh);
        EXPECT_NE(error.find(name), std::string::npos) << value;
        EXPECT_NE(error.find(std::string("\"") + value + "\""), std::string::npos) << error;
    }
}

// Times are passed in, so nothing sleeps. At 10000 lines a second, a 10 ms batch owes 100 lines.
TEST(StandinLoad, FloodOwesLinesAtItsRateInBatches) {
    using Clock = Flood::Clock;
    const Clock::time_point t0{};
    Flood flood(10000);
    ASSERT_TRUE(flood.enabled());
    flood.start(t0);
    EXPECT_EQ(flood.untilNextBatch(t0), 10ms);
    EXPECT_EQ(flood.takeDue(t0 + 5ms), 0); // not a batch yet
    EXPECT_EQ(flood.untilNextBatch(t0 + 5ms), 5ms);
    // Only 0.2 ms is left, which rounds up to 1 ms. A wait of 0 would make a waiting loop spin
    // until the batch fell due.
    EXPECT_EQ(flood.untilNextBatch(t0 + 9800us), 1ms); // never 0 before it is due
    EXPECT_EQ(flood.takeDue(t0 + 10ms), 100);
    EXPECT_EQ(flood.takeDue(t0 + 12ms), 0);
    // What is owed is counted from the start, not from the last batch: 25 ms owes 250 lines, less
    // the 100 already sent, leaves 150. Likewise 1000 ms owes 10000 - 250 = 9750 below.
    EXPECT_EQ(flood.takeDue(t0 + 25ms), 150); // a late batch catches up
    EXPECT_EQ(flood.sent(), 250);
    EXPECT_EQ(flood.takeDue(t0 + 1000ms), 9750);
    EXPECT_EQ(flood.sent(), 10000);
    flood.start(t0 + 2000ms); // logging again counts from zero
    EXPECT_EQ(flood.sent(), 0);
    EXPECT_EQ(flood.takeDue(t0 + 2100ms), 1000);

    // A flood made without a rate is off, and starting it must still owe nothing.
    Flood off;
    EXPECT_FALSE(off.enabled());
    off.start(t0);
    EXPECT_EQ(off.takeDue(t0 + 1000ms), 0);
}

// The link test reads these numbers back to prove that no event was lost or reordered, so changing
// the wording here breaks its patterns.
TEST(StandinLoad, FloodPayloadsCarryTheirNumberAndTheCount) {
    EXPECT_NE(floodLinePayload(17).find("(flood line 17)"), std::string::npos);
    EXPECT_EQ(floodEndPayload(100000), "[standin] log flood ended: 100000 lines sent");
    EXPECT_EQ(floodRequest(17, "t").id, "standin-request-17");
    EXPECT_EQ(requestFloodEndPayload(1000), "[standin] request flood ended: 1000 requests sent");
    // Requests spread over hosts and chains, so rows and their heights differ.
    EXPECT_NE(floodRequest(1, "t").host, floodRequest(2, "t").host);
    EXPECT_NE(floodRequest(1, "t").chain, floodRequest(2, "t").chain);
}

TEST(StandinLoad, LiveConnectionsMoveTheirCountersOthersStay) {
    std::vector<FakeConnection> connections(1);
    connections[0].id = "standin-conn-1";
    // One id is already used, so the nine new connections take numbers 2 to 10 and leave the
    // counter at 10.
    int counter = 1;
    openLiveConnections(connections, 9, counter);
    ASSERT_EQ(connections.size(), 10u);
    EXPECT_EQ(counter, 10);
    EXPECT_EQ(connections[1].id, "standin-live-2");
    EXPECT_NE(connections[1].host, connections[2].host);
    advanceLiveConnections(connections, 1000ms);
    EXPECT_EQ(connections[0].upload, 0); // not one of the live ones
    // The first live connection gains 1024 up and 4096 down a second, the next one twice as much
    // up. The further 500 ms below add 512, giving 1536.
    EXPECT_EQ(connections[1].upload, 1024);
    EXPECT_EQ(connections[1].download, 4096);
    EXPECT_EQ(connections[2].upload, 2048);
    advanceLiveConnections(connections, 500ms);
    EXPECT_EQ(connections[1].upload, 1536);
}

} // namespace
