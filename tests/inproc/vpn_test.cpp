// The "vpn" channel: the app's calls to the native side and the native side's
// calls into the app, driven through a fake native side.
#include "inproc/method_channel.h"
#include "inproc/vpn.h"

#include "clash/clash_core.h"
#include "models/core.h"
#include "models/core_mobile.h"

#include "clash_test_support.h"
#include "inproc_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

namespace tw {
namespace {

using test::awaitTask;
using test::ConsoleCapture;
using test::FakeMethodChannel;
using test::FakeTransport;

// The order of the members matters: the core needs the transport, and the plug-in needs the
// channel and the core. Destruction runs backwards, so Vpn goes first and can still take its
// handler off a living channel.
class VpnTest : public ::testing::Test {
protected:
    FakeMethodChannel channel;
    FakeTransport transport;
    ClashCore core{transport};
    Vpn vpn{channel, core};
};

TEST_F(VpnTest, CallsTheNativeSideWithThePluginsArguments) {
    AndroidVpnOptions options;
    options.port = 7890;
    options.bypassDomain = {QStringLiteral("localhost")};
    ProcessData process;
    process.id = QStringLiteral("p1");
    process.metadata.host = QStringLiteral("example.com");

    channel.answers["start"] = true;
    channel.answers["resolverProcess"] = "com.example.browser";
    EXPECT_EQ(awaitTask(vpn.start(options)), true);
    // The fake has no answer for "stop" or "setProtect", and that must come back as no value,
    // which is distinct from a false answer.
    EXPECT_EQ(awaitTask(vpn.stop()), std::nullopt);
    EXPECT_EQ(awaitTask(vpn.setProtect(42)), std::nullopt);
    EXPECT_EQ(awaitTask(vpn.resolverProcess(process)), QStringLiteral("com.example.browser"));

    ASSERT_EQ(channel.calls.size(), 4);
    EXPECT_EQ(channel.calls[0].method, QStringLiteral("start"));
    // Structured arguments are sent as JSON text under "data", while setProtect passes its
    // descriptor as a plain number under "fd" and stop passes null.
    EXPECT_EQ(channel.calls[0].arguments, Json({{"data", toStd(jsonText(options))}}));
    EXPECT_EQ(channel.calls[1].method, QStringLiteral("stop"));
    EXPECT_TRUE(channel.calls[1].arguments.is_null());
    EXPECT_EQ(channel.calls[2].arguments, Json({{"fd", 42}}));
    EXPECT_EQ(channel.calls[3].method, QStringLiteral("resolverProcess"));
    EXPECT_EQ(channel.calls[3].arguments, Json({{"data", toStd(jsonText(process))}}));
}

// A text stands where a bool is expected and a number where a text is expected. Neither is
// converted, and each mismatch is logged once, which makes two.
TEST_F(VpnTest, AnAnswerOfTheWrongKindCountsAsNoneAndIsLogged) {
    ConsoleCapture console;
    channel.answers["stop"] = "yes";
    channel.answers["resolverProcess"] = 12;
    EXPECT_EQ(awaitTask(vpn.stop()), std::nullopt);
    EXPECT_EQ(awaitTask(vpn.resolverProcess(ProcessData())), std::nullopt);
    EXPECT_EQ(console.count(QStringLiteral("vpn: unexpected value")), 2);
}

TEST_F(VpnTest, AnswersTheNativeSidesCalls) {
    QStringList heard;
    // Builds a listener that writes its name with each event. The name is captured by value, since
    // the reference ends with this call, while heard is shared by reference so that both listeners
    // fill one list in order.
    auto record = [&heard](const QString &who) {
        return std::make_shared<FunctionVpnListener>(
            [&heard, who](std::int64_t fd) {
                heard << QStringLiteral("%1 started %2").arg(who).arg(fd);
            },
            [&heard, who](const QString &dns) {
                heard << QStringLiteral("%1 dns %2").arg(who, dns);
            });
    };
    vpn.addListener(record(QStringLiteral("a")));
    vpn.addListener(record(QStringLiteral("b")));

    // The engine answers, so the request ends before the test does.
    bool asked = false;
    // Echoes the method and id of the request, so that the reply belongs to the pending forceGc
    // call.
    transport.autoReply = [&asked](const Json &request) {
        asked = true;
        return Json{{"method", request["method"]}, {"data", true}, {"id", request["id"]}};
    };
    EXPECT_TRUE(channel.callIn(QStringLiteral("gc")).is_null());
    ASSERT_EQ(transport.sent.size(), 1);
    EXPECT_EQ(transport.lastRequest()["method"], "forceGc");
    ASSERT_TRUE(asked);
    // Runs what the reply has queued while the locals captured above are still alive.
    QCoreApplication::processEvents();

    // Before a provider is set the native side gets an empty text, not null.
    EXPECT_EQ(channel.callIn(QStringLiteral("getStartForegroundParams")), "");
    vpn.setForegroundParamsProvider([] { return QStringLiteral(R"({"title":"Work"})"); });
    EXPECT_EQ(channel.callIn(QStringLiteral("getStartForegroundParams")), R"({"title":"Work"})");

    EXPECT_TRUE(channel.callIn(QStringLiteral("started"), 9).is_null());
    EXPECT_TRUE(channel.callIn(QStringLiteral("dnsChanged"), "1.1.1.1").is_null());
    EXPECT_TRUE(channel.callIn(QStringLiteral("somethingElse"), 1).is_null());
    // Every listener hears an event, in the order they were added, before the next event is
    // handled. The unknown method left no trace.
    EXPECT_EQ(heard, QStringList({"a started 9", "b started 9", "a dns 1.1.1.1", "b dns 1.1.1.1"}));
    // Still the one forceGc request: none of the later calls was passed on to the engine.
    EXPECT_EQ(transport.sent.size(), 1);
}

TEST_F(VpnTest, IncomingCallsWithTheWrongArgumentReachNoListener) {
    ConsoleCapture console;
    int calls = 0;
    // Both callbacks raise the same counter, so a single zero shows that neither the text "nine"
    // nor the number 8 got through.
    vpn.addListener(std::make_shared<FunctionVpnListener>([&](std::int64_t) { ++calls; },
                                                          [&](const QString &) { ++calls; }));
    EXPECT_TRUE(channel.callIn(QStringLiteral("started"), "nine").is_null());
    EXPECT_TRUE(channel.callIn(QStringLiteral("dnsChanged"), 8).is_null());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(console.count(QStringLiteral("vpn: unexpected value")), 2);
    // A provider that fails gives the empty text, noted in the log.
    vpn.setForegroundParamsProvider([]() -> QString { throw std::runtime_error("no engine"); });
    // The exception stops inside the plug-in and does not travel out through callIn to the native
    // side.
    EXPECT_EQ(channel.callIn(QStringLiteral("getStartForegroundParams")), "");
    EXPECT_TRUE(console.contains(QStringLiteral("no engine")));
}

// Each call must complete with no value, neither waiting for an answer nor throwing, so callers
// can await the plug-in on platforms that have no native side.
TEST(VpnChannelTest, WithoutANativeSideEveryCallGivesNone) {
    NoNativeMethodChannel channel(QStringLiteral("vpn"));
    FakeTransport transport;
    ClashCore core(transport);
    Vpn vpn(channel, core);
    EXPECT_EQ(channel.name(), QStringLiteral("vpn"));
    EXPECT_EQ(awaitTask(vpn.start(AndroidVpnOptions())), std::nullopt);
    EXPECT_EQ(awaitTask(vpn.setProtect(3)), std::nullopt);
    EXPECT_EQ(awaitTask(vpn.resolverProcess(ProcessData())), std::nullopt);
}

TEST(VpnChannelTest, TheHandlerGoesWithThePlugin) {
    FakeMethodChannel channel;
    FakeTransport transport;
    ClashCore core(transport);
    {
        // The inner scope ends the plug-in before the channel. A handler left behind would let a
        // later incoming call reach a destroyed object.
        Vpn vpn(channel, core);
        EXPECT_TRUE(channel.hasHandler());
    }
    EXPECT_FALSE(channel.hasHandler());
}

} // namespace
} // namespace tw
