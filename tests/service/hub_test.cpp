// The routes of the helper service, called directly (no HTTP in between).
#include "fake_engine_process.h"

#include "hub/engine_request.h"
#include "hub/engine_slot.h"
#include "hub/hub.h"
#include "hub/log_ring.h"
#include "hub/service_constants.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using namespace tw::service;
using namespace tw::service::test;

namespace {

// Serves both as the hub's own port and as the port in the Host header built by request(), so the
// two agree by default. The host cases in RefusesWebPagesAndOtherHostNames spell 47999 out, so a
// change here must be made there too.
const int kPort = 47999;

std::string installFolder() {
#ifdef _WIN32
    return "C:\\Program Files\\Tidewell";
#else
    return "/opt/tidewell";
#endif
}

std::string enginePath() {
#ifdef _WIN32
    return installFolder() + "\\" + kEngineFileName;
#else
    return installFolder() + "/" + kEngineFileName;
#endif
}

// Escapes just NUL, backslash and double quote; other control characters pass through raw, so
// callers must not use them. The NUL escape lets the path "a, NUL, b" travel as valid JSON, so
// that it is refused as a path and not as a malformed body.
std::string jsonString(const std::string &text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\0') {
            out += "\\u0000";
            continue;
        }
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Both values are quoted, so bodies with a missing key, a numeric argument or the array form are
// written out by hand in the tests.
std::string startBody(const std::string &path, const std::string &arg) {
    return "{\"path\":" + jsonString(path) + ",\"arg\":" + jsonString(arg) + "}";
}

class HelperHub : public ::testing::Test {
protected:
    // The launcher state and the ring come first because the slot takes both, and the hub then
    // takes the slot. The fixture keeps its own references, so tests can look behind the routes at
    // what was launched and logged.
    HelperHub() {
        launches = std::make_shared<FakeLauncher::Shared>();
        ring = std::make_shared<LogRing>();
        // The short wait bounds how long a stop may take, which keeps the stuck-engine test quick.
        slot = std::make_shared<EngineSlot>(std::make_unique<FakeLauncher>(launches), ring,
                                            std::chrono::milliseconds(20));
        HubOptions options;
        options.serviceDir = installFolder();
        options.port = kPort;
        // Reads callerAllowed at each call, so a test can start an engine as an accepted caller
        // and turn the same hub against it afterwards.
        options.callerCheck = [this](const PeerAddress &) { return callerAllowed; };
        options.diagnostic = [this](const std::string &text) { diagnostics.push_back(text); };
        hub = std::make_unique<Hub>(options, slot, ring);
    }

    // Builds a request whose host and loopback peer the hub accepts, with the origin and content
    // type left at their defaults. Tests then alter one field, so that a refusal can come from
    // that field alone.
    HubRequest request(const std::string &path, std::string body = {}) {
        HubRequest r;
        r.path = path;
        r.host = "127.0.0.1:" + std::to_string(kPort);
        r.body = std::move(body);
        r.peer = {"127.0.0.1", 50000, "127.0.0.1", kPort};
        return r;
    }

    // Starts one engine through the route and returns its state.
    std::shared_ptr<FakeEngineState> startEngine() {
        // A refused or failed start is also answered with 200, so the empty body is what proves
        // success. These checks are EXPECT because the ASSERT macros cannot be used in a function
        // that returns a value.
        HubReply reply = hub->handle(request("/start", startBody(enginePath(), "7890")));
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "");
        std::lock_guard lock(launches->mutex);
        return launches->engines.empty() ? nullptr : launches->engines.back();
    }

    // Takes launches->mutex itself, as startEngine() does, so call neither while holding that
    // lock.
    size_t launchCount() {
        std::lock_guard lock(launches->mutex);
        return launches->calls.size();
    }

    bool callerAllowed = true;
    std::vector<std::string> diagnostics;
    std::shared_ptr<FakeLauncher::Shared> launches;
    std::shared_ptr<LogRing> ring;
    std::shared_ptr<EngineSlot> slot;
    // Declared last and so destroyed first, while the members its callbacks reach through the
    // captured fixture still exist.
    std::unique_ptr<Hub> hub;
};

TEST_F(HelperHub, PingAnswersTheSevenDigitTag) {
    HubReply reply = hub->handle(request("/ping"));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.contentType, kTextUtf8);
    // Length and digits are checked apart from the constant; comparing with kPingVersionTag alone
    // would still pass if the constant took another shape.
    ASSERT_EQ(reply.body.size(), 7u);
    for (char c : reply.body)
        EXPECT_TRUE(c >= '0' && c <= '9');
    EXPECT_EQ(reply.body, kPingVersionTag);
}

TEST_F(HelperHub, MatchesRoutesByTheFirstPathSegmentOnly) {
    struct Case {
        const char *path;
        int status;
        const char *body;
    };
    // The match is on the whole segment and is case-sensitive: "/ping/" yields "ping", "/pingx"
    // yields "pingx", and "//ping" yields an empty segment because nothing stands between its two
    // slashes.
    const Case cases[] = {
        {"/ping/anything", 200, kPingVersionTag},
        {"/ping/", 200, kPingVersionTag},
        {"/PING", 404, ""},
        {"/", 404, ""},
        {"", 404, ""},
        {"/pingx", 404, ""},
        {"//ping", 404, ""},
        {"/stop/now", 200, ""},
        {"/logs/", 200, ""},
    };
    for (const auto &c : cases) {
        HubReply reply = hub->handle(request(c.path));
        EXPECT_EQ(reply.status, c.status) << c.path;
        EXPECT_EQ(reply.body, c.body) << c.path;
        if (c.status == 404) {
            EXPECT_FALSE(reply.contentType.has_value()) << c.path;
        }
    }
}

TEST_F(HelperHub, StartsTheEngineBesideTheServiceWithItsOneArgument) {
    auto engine = startEngine();
    ASSERT_NE(engine, nullptr);
    // The expected program is the canonical form, since that is what gets launched, whatever
    // spelling the request used.
    EXPECT_EQ(launches->calls.back().program, *canonicalEnginePath(enginePath(), installFolder()));
    EXPECT_EQ(launches->calls.back().argument, "7890");
    EXPECT_TRUE(slot->hasEngine());

    // A second start ends the first engine before the new one starts.
    auto second = startEngine();
    EXPECT_TRUE(engine->terminated);
    EXPECT_FALSE(second->terminated);

    HubReply stop = hub->handle(request("/stop"));
    EXPECT_EQ(stop.status, 200);
    EXPECT_EQ(stop.contentType, kTextUtf8);
    EXPECT_EQ(stop.body, "");
    // The engine and the slot are both checked: an emptied slot alone would not show that the
    // process was told to end.
    EXPECT_TRUE(second->terminated);
    EXPECT_FALSE(slot->hasEngine());
}

// The variant leaves and re-enters the install folder ("/opt/tidewell/sub/.././" comes back to
// "/opt/tidewell/"), and on Windows also changes the letter case. Launching the canonical path
// ensures that the file that was checked is the file that runs.
TEST_F(HelperHub, RunsTheCheckedPathNotTheRequestText) {
#ifdef _WIN32
    const std::string variant = installFolder() + "\\sub\\..\\tidewellcore.EXE";
#else
    const std::string variant = installFolder() + "/sub/.././" + kEngineFileName;
#endif
    HubReply reply = hub->handle(request("/start", startBody(variant, "1")));
    EXPECT_EQ(reply.body, "");
    // Must be ASSERT, because calling back() on an empty list below would be undefined.
    ASSERT_EQ(launchCount(), 1u);
    EXPECT_EQ(launches->calls.back().program, *canonicalEnginePath(enginePath(), installFolder()));
}

TEST_F(HelperHub, AcceptsTheArrayFormAndJsonContentTypes) {
    // A missing content type is accepted, while an empty one gets 415 in
    // RefusedBodiesNeverTouchTheRunningEngine. Type and charset may vary in case, spacing and
    // quoting.
    const std::optional<std::string> types[] = {std::nullopt, "application/json",
                                                "application/json; charset=utf-8",
                                                "Application/JSON;charset=\"utf-8\""};
    for (const auto &type : types) {
        HubRequest r = request("/start", "[" + jsonString(enginePath()) + ",\"80\"]");
        r.contentType = type;
        HubReply reply = hub->handle(r);
        EXPECT_EQ(reply.status, 200) << type.value_or("(none)");
        EXPECT_EQ(reply.body, "") << type.value_or("(none)");
    }
    // Each of the four requests launches anew, replacing the engine of the one before.
    EXPECT_EQ(launchCount(), 4u);
}

// These requests fail before any start is attempted, so they get 415 or 400 and leave the log
// empty. A well-formed request for a forbidden program or port is instead answered with 200 and
// logged.
TEST_F(HelperHub, RefusedBodiesNeverTouchTheRunningEngine) {
    auto engine = startEngine();
    struct Case {
        std::optional<std::string> contentType;
        std::string body;
        int status;
        std::string bodyStart;
    };
    // The 415 cases carry a valid body, so the content type is their only fault; the 400 cases
    // omit the content type, so the body is theirs.
    const Case cases[] = {
        {"text/plain", startBody(enginePath(), "1"), 415,
         "The request's content-type is not supported"},
        {"application/jsonx", startBody(enginePath(), "1"), 415, "The request's content-type"},
        {"application/", startBody(enginePath(), "1"), 415, "The request's content-type"},
        {"", startBody(enginePath(), "1"), 415, "The request's content-type"},
        {"application/json; charset", startBody(enginePath(), "1"), 415, "The request's"},
        {std::nullopt, "{\"path\":" + jsonString(enginePath()) + ",\"arg\":1}", 400,
         "Request body deserialize error: \"arg\" must be a string, not a number (1) at line 1"},
        {std::nullopt, "{\"arg\":\"1\"}", 400,
         "Request body deserialize error: the key \"path\" is missing"},
        {std::nullopt, "", 400, "Request body deserialize error: the body is empty"},
        {std::nullopt, "[" + jsonString(enginePath()) + "]", 400,
         "Request body deserialize error: the start parameters as an array must be exactly 2 "
         "strings"},
    };
    for (const auto &c : cases) {
        HubRequest r = request("/start", c.body);
        r.contentType = c.contentType;
        HubReply reply = hub->handle(r);
        EXPECT_EQ(reply.status, c.status) << c.body;
        EXPECT_EQ(reply.contentType, kTextUtf8);
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(reply.body.rfind(c.bodyStart, 0), 0u) << reply.body;
    }
    EXPECT_FALSE(engine->terminated);
    EXPECT_EQ(launchCount(), 1u);
    EXPECT_EQ(ring->collect(), "");
}

TEST_F(HelperHub, RefusesOtherProgramsAndArgumentsAsAFailedStart) {
    auto engine = startEngine();
#ifdef _WIN32
    const std::string other = "C:\\Windows\\System32\\cmd.exe";
    const std::string sibling = installFolder() + "\\Tidewell.exe";
    const std::string relative = "TidewellCore.exe";
#else
    const std::string other = "/bin/sh";
    const std::string sibling = installFolder() + "/Tidewell";
    const std::string relative = "TidewellCore";
#endif
    // The path with "/x/../../" resolves to the right file name one folder above the installation,
    // so comparing names would not be enough. The NUL path needs its explicit length 3, or the
    // string would end at "a". The arguments lie just outside 1 to 65535 or are not plain digits.
    const std::pair<std::string, std::string> cases[] = {
        {other, "1"},
        {sibling, "1"},
        {relative, "1"},
        {installFolder() + "/x/../../" + kEngineFileName, "1"},
        {std::string("a\0b", 3), "1"},
        {enginePath(), "0"},
        {enginePath(), "65536"},
        {enginePath(), ""},
        {enginePath(), "-1"},
        {enginePath(), "80 --config x"},
        {enginePath(), "1e3"},
        {enginePath(), "123456"},
    };
    for (const auto &[path, arg] : cases) {
        HubReply reply = hub->handle(request("/start", startBody(path, arg)));
        EXPECT_EQ(reply.status, 200) << path << " " << arg;
        EXPECT_EQ(reply.contentType, kTextUtf8);
        EXPECT_EQ(reply.body.rfind("Refused to start the engine: ", 0), 0u) << reply.body;
        // The refusal is the newest log entry.
        std::string logs = ring->collect();
        // Each entry ends in a line feed, so the last size + 1 characters of the log must be this
        // reply plus that line feed.
        EXPECT_EQ(logs.substr(logs.size() - reply.body.size() - 1), reply.body + "\n");
    }
    EXPECT_FALSE(engine->terminated);
    EXPECT_EQ(launchCount(), 1u);
}

// A launch error is reported like a refusal, with status 200 and the text as the body. The slot
// must stay empty, or a later stop would act on an engine that never ran.
TEST_F(HelperHub, AFailedLaunchIsAnsweredWithItsTextAndLogged) {
    launches->failure = "The system cannot find the file specified. (os error 2)";
    HubReply reply = hub->handle(request("/start", startBody(enginePath(), "7890")));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, launches->failure);
    EXPECT_EQ(ring->collect(), launches->failure + "\n");
    EXPECT_FALSE(slot->hasEngine());
}

TEST_F(HelperHub, LogsUsePlainTextAndTheJoinRule) {
    HubReply empty = hub->handle(request("/logs"));
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.contentType, "text/plain");
    EXPECT_EQ(empty.body, "");
    ring->appendLine("a");
    ring->appendLine("b");
    // Each entry brings its own line feed and one more separates entries: "a\n", "\n", "b\n".
    EXPECT_EQ(hub->handle(request("/logs")).body, "a\n\nb\n");
}

TEST_F(HelperHub, OnlyThisInstallationsAppMayStartStopOrReadTheEngine) {
    auto engine = startEngine();
    ring->appendLine("secret");
    // Switched off only after the start, so there is a running engine and a log entry for the
    // refused requests to leave alone.
    callerAllowed = false;
    for (const char *path : {"/start", "/stop", "/logs"}) {
        HubReply reply = hub->handle(request(path, startBody(enginePath(), "1")));
        EXPECT_EQ(reply.status, 403) << path;
        EXPECT_EQ(reply.body.find("secret"), std::string::npos);
    }
    EXPECT_FALSE(engine->terminated);
    EXPECT_EQ(launchCount(), 1u);
    // One diagnostic for each of the three refused requests.
    EXPECT_EQ(diagnostics.size(), 3u);
    // The ping stays open: the app checks the service before it is known.
    EXPECT_EQ(hub->handle(request("/ping")).status, 200);
}

TEST_F(HelperHub, RefusesWebPagesAndOtherHostNames) {
    auto engine = startEngine();
    std::vector<HubRequest> requests;
    HubRequest withOrigin = request("/stop");
    withOrigin.origin = "http://example.test";
    requests.push_back(withOrigin);
    // Browsers send the origin "null" for pages without a usable origin. Even the ping, which is
    // open to unknown callers, refuses it.
    HubRequest nullOrigin = request("/ping");
    nullOrigin.origin = "null";
    requests.push_back(nullOrigin);
    for (std::optional<std::string> host :
         {std::optional<std::string>("localhost:47999"), std::optional<std::string>("127.0.0.1"),
          std::optional<std::string>("127.0.0.1:47890"),
          std::optional<std::string>("evil.test:47999"), std::optional<std::string>()}) {
        HubRequest r = request("/stop");
        r.host = host;
        requests.push_back(r);
    }
    for (const auto &r : requests) {
        HubReply reply = hub->handle(r);
        EXPECT_EQ(reply.status, 403) << r.host.value_or("(none)");
        EXPECT_EQ(reply.contentType, kTextUtf8);
    }
    EXPECT_FALSE(engine->terminated);
}

TEST_F(HelperHub, AStuckStopFreesTheSlotAfterItsWait) {
    launches->stuck = true;
    auto first = startEngine();
    // The stop returns after the bounded wait and the next start goes ahead.
    EXPECT_EQ(hub->handle(request("/stop")).status, 200);
    EXPECT_TRUE(first->terminated);
    // The slot must let go even of an engine that hangs, or that engine would block every later
    // start.
    EXPECT_FALSE(slot->hasEngine());
    auto second = startEngine();
    EXPECT_NE(second, first);
    EXPECT_TRUE(slot->hasEngine());
}

TEST_F(HelperHub, ConcurrentStartsLeaveExactlyOneEngine) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([this, i] {
            // Odd numbers start and even ones stop, four of each in no fixed order, so the slot
            // may end up full or empty.
            hub->handle(request(i % 2 ? "/start" : "/stop", startBody(enginePath(), "1000")));
        });
    }
    for (auto &t : threads)
        t.join();
    // One more start after the joins makes the end state certain. It comes before the lock because
    // it takes the same mutex.
    startEngine();
    std::lock_guard lock(launches->mutex);
    size_t running = 0;
    // Counts over all engines ever launched, so one that the slot lost track of without ending it
    // would raise the sum above 1.
    for (const auto &e : launches->engines)
        running += e->terminated ? 0 : 1;
    EXPECT_EQ(running, 1u);
}

TEST(HelperHubFunctions, FirstPathSegment) {
    EXPECT_EQ(firstPathSegment("/ping"), "ping");
    EXPECT_EQ(firstPathSegment("/ping/x/y"), "ping");
    EXPECT_EQ(firstPathSegment("/"), "");
    // Without a leading slash there is no segment, so such a path matches no route.
    EXPECT_EQ(firstPathSegment("ping"), "");
}

TEST(HelperHubFunctions, PortArgument) {
    // Leading zeros are allowed: "00080" is port 80. Below, signs, spaces, hex and the full-width
    // digit are refused, as only ASCII digits count.
    for (const char *ok : {"1", "80", "7890", "65535", "00080"})
        EXPECT_TRUE(isPortArgument(ok)) << ok;
    for (const char *bad : {"", "0", "65536", "99999", "-1", "+1", " 1", "1 ", "0x10", "１"})
        EXPECT_FALSE(isPortArgument(bad)) << bad;
}

} // namespace
