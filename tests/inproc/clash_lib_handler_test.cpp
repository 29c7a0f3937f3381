// The loader, the bindings and the handler against the stand-in engine
// library: loading failures, every operation, answers on one-shot ports,
// decoding errors, texts given back, and posts from the library's threads.
#include "inproc/clash_ffi.h"
#include "inproc/clash_lib_handler.h"
#include "inproc/clash_lib_interface.h"
#include "inproc/message_port.h"
#include "inproc/port_registry.h"

#include "clash/clash_core.h"
#include "models/core.h"
#include "models/core_mobile.h"
#include "models/core_state.h"
#include "models/json_error.h"
#include "models/traffic.h"

#include "clash_test_support.h"
#include "inproc_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace tw {
namespace {

using test::awaitTask;
using test::ConsoleCapture;
using test::StandinHooks;
using test::waitUntil;

// One proxy and one select group that uses it. The fixture stores this as profile p1, and the last
// test passes the same text to validation.
constexpr char kProfile[] = "proxies:\n"
                            "  - {name: \"HK 01\", type: ss}\n"
                            "proxy-groups:\n"
                            "  - {name: Proxy, type: select, proxies: [\"HK 01\", DIRECT]}\n";

// Gives each test its own home directory, port registry and handler. The handler is declared last
// and so destroyed first, while the registry and the directory it was given still exist.
class ClashLibHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("profiles")));
        QFile profile(QDir(home.path()).filePath(QStringLiteral("profiles/p1.yaml")));
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
        profile.write(kProfile);
        profile.close();
        handler = std::make_unique<ClashLibHandler>(test::standinLibraryPath(), registry);
        // Comes after the handler is made, since that is when the library gets loaded and first
        // called. Tests that compare the recorded calls expect to see their own calls alone.
        hooks.reset();
    }

    // The id selects profiles/<id>.yaml under the home directory, so "p1" finds the file written
    // in SetUp and another id makes the quick start fail. Port 7999 is read back later through the
    // VPN options.
    UpdateConfigParams params(const QString &profileId = QStringLiteral("p1")) const {
        UpdateConfigParams p;
        p.profileId = profileId;
        p.config.mixedPort = 7999;
        return p;
    }

    // Values chosen to be recognised when the engine gives them back: the profile name, the bypass
    // list, and an IPv6 address that must then be present.
    CoreState state() const {
        CoreState s;
        s.currentProfileName = QStringLiteral("Work");
        s.bypassDomain = {QStringLiteral("localhost"), QStringLiteral("*.lan")};
        s.vpnProps.ipv6 = true;
        return s;
    }

    // Blocks until the engine has answered. The result is empty on success and otherwise holds the
    // engine's error text; an engine error is not thrown.
    QString quickStart() { return awaitTask(handler->quickStart(home.path(), params(), state())); }

    // Builds the JSON request for invokeAction. The engine repeats the id in its reply, which lets
    // a test tell whose answer it got.
    QString actionText(ActionMethod method, const QString &id, Json data = nullptr) {
        Action action;
        action.method = method;
        action.data = std::move(data);
        action.id = id;
        return jsonText(action);
    }

    QTemporaryDir home;
    PortRegistry registry;
    StandinHooks hooks;
    std::unique_ptr<ClashLibHandler> handler;
};

TEST(ClashLibLoadTest, ALibraryThatCannotBeLoadedFailsNamingOnlyThePathTried) {
    PortRegistry registry;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notALibrary = dir.filePath(QStringLiteral("libclash.so"));
    QFile file(notALibrary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    file.close();
    // Two different failures: a path where nothing exists, and a file that exists but holds plain
    // text.
    for (const QString &path :
         {test::testBinPath(QStringLiteral("no-such-dir/libclash.so")), notALibrary}) {
        try {
            ClashLibHandler handler(path, registry);
            // FAIL would return from the test at once and skip the second path, so the failure is
            // recorded without leaving the loop.
            ADD_FAILURE() << "a handler was made without its library";
        } catch (const EngineLibraryError &e) {
            // Kept as a changeable copy because the path is cut out below. Both paths end in
            // libclash.so, so a "libclash" left after the cut must come from some other file name.
            QString text = QString::fromUtf8(e.what());
            EXPECT_TRUE(text.contains(path)) << e.what();
            // No other name variant of the file appears in the text.
            text.remove(path);
            EXPECT_FALSE(text.contains(QStringLiteral("libclash"))) << e.what();
        }
    }
}

TEST(ClashLibLoadTest, ALibraryWithoutTheEngineFunctionsFailsClearly) {
    PortRegistry registry;
    try {
        ClashLibHandler handler(test::bareLibraryPath(), registry);
        FAIL() << "a handler was made over a library that is no engine";
    } catch (const EngineLibraryError &e) {
        // The constructor already needs this function, so a library lacking it fails there and not
        // at some later call. The text must name both the function and the library.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("\"initNativeApiBridge\"")))
            << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("libclash_bare")))
            << e.what();
    }
    // A single missing function fails only its own call, every time.
    QLibrary bare(test::bareLibraryPath());
    ASSERT_TRUE(bare.load());
    // Built directly on the library, because a handler's constructor would throw before getTraffic
    // could be tried.
    ClashFFI ffi(bare);
    // The second round shows that a failed lookup is not remembered as bound: the call must throw
    // the same clear error again and not jump through an empty pointer.
    for (int attempt = 0; attempt < 2; ++attempt)
        try {
            ffi.getTraffic();
            FAIL() << "getTraffic ran without its function";
        } catch (const EngineLibraryError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("\"getTraffic\"")));
        }
    EXPECT_FALSE(ffi.isBound("getTraffic"));
}

TEST_F(ClashLibHandlerTest, FunctionsAreBoundOnFirstUseAndKept) {
    ClashFFI &ffi = handler->clashFFI();
    // Bound by the constructor already, before the test calls anything.
    EXPECT_TRUE(ffi.isBound("initNativeApiBridge"));
    EXPECT_FALSE(ffi.isBound("getTraffic"));
    handler->getTraffic();
    EXPECT_TRUE(ffi.isBound("getTraffic"));
    // getTraffic returns a text owned by the library, so giving it back binds the release function
    // during the same call.
    EXPECT_TRUE(ffi.isBound("freeCString"));
    EXPECT_FALSE(ffi.isBound("startTUN"));
}

TEST_F(ClashLibHandlerTest, QuickStartRunsTheEngineFromTheParameters) {
    EXPECT_EQ(quickStart(), QString());
    EXPECT_EQ(handler->getCurrentProfileName(), QStringLiteral("Work"));

    const AndroidVpnOptions options = handler->getAndroidVpnOptions();
    // The values travelled from params() and state() as JSON into the engine and return here as
    // its options, so this covers encoding and decoding together.
    EXPECT_EQ(options.port, 7999);
    EXPECT_EQ(options.bypassDomain, QList<QString>({"localhost", "*.lan"}));
    EXPECT_FALSE(options.ipv6Address.isEmpty());
    EXPECT_TRUE(options.routeAddress.isEmpty());

    // No traffic before the listener runs (an empty answer), then it counts.
    const Traffic idle = handler->getTraffic();
    EXPECT_EQ(idle.up().value(), 0);
    EXPECT_EQ(idle.down().value(), 0);
    EXPECT_TRUE(handler->startListener());
    // Each read while listening adds 1024 up and 4096 down, so the second read shows 2048 and
    // 8192. The idle read above must not have counted, or the first would already be higher.
    const Traffic first = handler->getTraffic();
    const Traffic second = handler->getTraffic();
    EXPECT_EQ(first.up().value(), 1024);
    EXPECT_EQ(first.down().value(), 4096);
    EXPECT_EQ(second.up().value(), 2048);
    EXPECT_EQ(second.down().value(), 8192);
    // Every text the library handed out was given back.
    EXPECT_EQ(hooks.textsHandedOut(), 0);
}

TEST_F(ClashLibHandlerTest, QuickStartGivesTheEnginesError) {
    // No missing.yaml was written in SetUp. The failure must come back as the answer's text,
    // naming the file.
    const QString answer = awaitTask(handler->quickStart(home.path(), params("missing"), state()));
    EXPECT_TRUE(answer.contains(QStringLiteral("missing.yaml"))) << answer.toStdString();
}

TEST_F(ClashLibHandlerTest, QuickStartValidatesItsParameters) {
    // Raw texts, which the typed operation never sends.
    const struct {
        const char *params;
        const char *state;
        const char *problem;
    } cases[] = {
        {"not json", "{}", "not JSON"},
        {"{}", "{}", "no profile id"},
        {R"({"profile-id":"","config":{},"params":{}})", R"({"vpn-props":{}})", "no profile name"},
        {R"({"profile-id":"","config":[],"params":{}})", "{}", "no configuration"},
    };
    // Each case needs a new port, since a one-shot port takes a single answer. Calling the
    // bindings directly puts the raw texts past the handler's own encoding.
    for (const auto &c : cases) {
        ReceivePort reply(registry, ReceivePort::Mode::oneShot);
        QString answer;
        QObject::connect(&reply, &ReceivePort::received,
                         [&](const PortMessage &message) { answer = *portText(message); });
        handler->clashFFI().quickStart(home.path(), QString::fromUtf8(c.params),
                                       QString::fromUtf8(c.state), reply.id());
        // A quick start that succeeds answers with an empty text, so a case that is wrongly
        // accepted never meets this condition and fails here.
        ASSERT_TRUE(waitUntil([&] { return !answer.isEmpty(); })) << c.params;
        EXPECT_TRUE(answer.contains(QString::fromUtf8(c.problem))) << answer.toStdString();
    }
}

TEST_F(ClashLibHandlerTest, InvokeActionAnswersLikeTheStandinProgram) {
    // Needed first: the actions below expect an engine that reports itself as initialised.
    quickStart();
    const Json isInit = Json::parse(toStd(awaitTask(
        handler->invokeAction(actionText(ActionMethod::getIsInit, QStringLiteral("a1"))))));
    EXPECT_EQ(isInit["method"], "getIsInit");
    EXPECT_EQ(isInit["data"], true);
    EXPECT_EQ(isInit["id"], "a1");

    // The list in "proxies: [" is never closed, so validation must fail. The reply still has the
    // normal shape, with the error text as its data.
    const Json invalid = Json::parse(toStd(awaitTask(handler->invokeAction(
        actionText(ActionMethod::validateConfig, QStringLiteral("a2"), "proxies: [")))));
    EXPECT_FALSE(invalid["data"].get<std::string>().empty());
    EXPECT_EQ(invalid["id"], "a2");

    // The program exits on "shutdown"; the library must never end its host.
    const Json shutdown = Json::parse(toStd(awaitTask(
        handler->invokeAction(actionText(ActionMethod::shutdown, QStringLiteral("a3"))))));
    EXPECT_EQ(shutdown["data"], true);
    // The point is that an answer comes at all after "shutdown". Its data is left unchecked.
    const Json after = Json::parse(toStd(awaitTask(
        handler->invokeAction(actionText(ActionMethod::getIsInit, QStringLiteral("a4"))))));
    EXPECT_EQ(after["id"], "a4");
}

TEST_F(ClashLibHandlerTest, ConcurrentRequestsGetTheirOwnAnswers) {
    std::vector<QCoro::Task<QString>> tasks;
    // The tasks are kept in a list so that all 20 requests are under way before the first is
    // awaited. Awaiting inside this loop would send them one by one and test nothing about
    // mixed-up replies.
    for (int i = 0; i < 20; ++i)
        tasks.push_back(handler->invokeAction(
            actionText(ActionMethod::getMemory, QStringLiteral("m%1").arg(i))));
    for (int i = 0; i < 20; ++i) {
        const Json reply = Json::parse(toStd(awaitTask(tasks[static_cast<size_t>(i)])));
        // Task i must hold id m followed by i. An answer delivered to the wrong port would show up
        // as a foreign id.
        EXPECT_EQ(reply["id"], toStd(QStringLiteral("m%1").arg(i)));
    }
}

TEST_F(ClashLibHandlerTest, AReplyPortTakesTheFirstAnswerOnly) {
    ConsoleCapture console;
    // Makes the library answer each request twice, the second time marked "(again)".
    hooks.setDoubleAnswers(true);
    const QString reply =
        awaitTask(handler->invokeAction(actionText(ActionMethod::getIsInit, QStringLiteral("d1"))));
    EXPECT_FALSE(reply.contains(QStringLiteral("(again)")));
    EXPECT_EQ(Json::parse(toStd(reply))["id"], "d1");
    // The second answer hits the closed port: dropped and noted once.
    ASSERT_TRUE(waitUntil([&] { return console.contains(QStringLiteral("is closed")); }));
    EXPECT_EQ(console.count(QStringLiteral("is closed")), 1);
}

TEST_F(ClashLibHandlerTest, AHandlerThatGoesEndsItsWaitingCallers) {
    ConsoleCapture console;
    QCoro::Task<QString> pending =
        handler->invokeAction(actionText(ActionMethod::getIsInit, QStringLiteral("g1")));
    // Destroys the handler while a reply is outstanding. The waiting task must then end with an
    // exception, as nothing is left that could deliver its answer and it would otherwise wait
    // forever.
    handler.reset();
    EXPECT_THROW(awaitTask(pending), EngineLibraryError);
    // The library's late answer reaches no object; it is only noted.
    ASSERT_TRUE(waitUntil([&] { return console.contains(QStringLiteral("is closed")); }));
}

TEST_F(ClashLibHandlerTest, StartTunReadsTheEnginesStartTime) {
    EXPECT_EQ(handler->startTun(0), std::nullopt); // a null answer
    const QByteArray empty("");
    // A set answer serves one call: the next startTun(7) below gets the engine's real time again.
    hooks.setNextAnswer("startTUN", &empty);
    EXPECT_EQ(handler->startTun(7), std::nullopt);

    // The engine answers with milliseconds since the epoch. Reading the clock on both sides gives
    // limits for it, and both are inclusive because the whole call may fit into one millisecond.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const std::optional<DateTime> started = handler->startTun(7);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(started.has_value());
    EXPECT_GE(started->millisSinceEpoch(), before);
    EXPECT_LE(started->millisSinceEpoch(), after);

    const QByteArray notANumber("soon");
    hooks.setNextAnswer("startTUN", &notANumber);
    EXPECT_THROW(handler->startTun(7), JsonReadError);
    // Also covers the call that threw: the library's text must be given back even when decoding it
    // fails.
    EXPECT_EQ(hooks.textsHandedOut(), 0);
}

TEST_F(ClashLibHandlerTest, DecodingErrorsReachTheCaller) {
    const QByteArray notJson("{up: 1");
    hooks.setNextAnswer("getTraffic", &notJson);
    EXPECT_THROW(handler->getTraffic(), JsonReadError);
    // A traffic count must be a whole number, so 1.5 is refused and not rounded.
    const QByteArray realNumber(R"({"up": 1.5, "down": 2})");
    hooks.setNextAnswer("getTraffic", &realNumber);
    EXPECT_THROW(handler->getTraffic(), JsonReadError);

    // Before a quick start there are no options: a null answer.
    EXPECT_THROW(handler->getAndroidVpnOptions(), JsonReadError);
    // Has two of the required fields and lacks the rest, such as allowBypass, so decoding must
    // throw and not fill in defaults.
    const QByteArray incomplete(R"({"enable": true, "port": 7890})");
    hooks.setNextAnswer("getAndroidVpnOptions", &incomplete);
    EXPECT_THROW(handler->getAndroidVpnOptions(), JsonReadError);
    // Leaves out just what may be missing, such as accessControl, which then stays without a
    // value. The port is written as 7890.0: a real number without a fraction is accepted as 7890,
    // unlike the 1.5 above.
    const QByteArray minimal(
        R"({"enable": true, "port": 7890.0, "allowBypass": false, "systemProxy": true,
            "bypassDomain": [], "ipv4Address": "a", "ipv6Address": "", "dnsServerAddress": "d"})");
    hooks.setNextAnswer("getAndroidVpnOptions", &minimal);
    const AndroidVpnOptions options = handler->getAndroidVpnOptions();
    EXPECT_EQ(options.port, 7890);
    EXPECT_FALSE(options.accessControl.has_value());
    EXPECT_EQ(hooks.textsHandedOut(), 0);
}

TEST_F(ClashLibHandlerTest, InvalidUtf8IsReplacedAndLogged) {
    ConsoleCapture console;
    // The byte 0xFF cannot occur in UTF-8. It becomes one U+FFFD, the letters around it survive,
    // and the log names the function whose answer was broken.
    const QByteArray broken("Wo\xffrk");
    hooks.setNextAnswer("getCurrentProfileName", &broken);
    EXPECT_EQ(handler->getCurrentProfileName(), QStringLiteral("Wo\uFFFDrk"));
    EXPECT_EQ(
        console.count(QStringLiteral("not valid UTF-8 (the answer of \"getCurrentProfileName\")")),
        1);
}

TEST_F(ClashLibHandlerTest, CallsWithoutAnAnswerReachTheLibrary) {
    ProcessMapItem item;
    item.id = QStringLiteral("c1");
    item.value = QStringLiteral("com.example.app");
    handler->setProcessMap(item);
    handler->setFdMap(QStringLiteral("s1"));
    handler->updateDns(QStringLiteral("1.1.1.1,8.8.8.8"));
    ReceivePort events(registry);
    handler->attachMessagePort(events.sendPort());
    // These calls return nothing, so the library's own record is the evidence. It keeps the order
    // of the calls and the exact text of each argument.
    EXPECT_EQ(hooks.calls(),
              QStringList({R"(setProcessMap:{"id":"c1","value":"com.example.app"})", "setFdMap:s1",
                           "updateDns:1.1.1.1,8.8.8.8", "attachMessagePort"}));
}

TEST_F(ClashLibHandlerTest, EngineEventsArriveOnTheMessagePort) {
    ReceivePort events(registry);
    QStringList types;
    QObject::connect(&events, &ReceivePort::received, [&](const PortMessage &message) {
        types << QString::fromStdString(
            Json::parse(toStd(*portText(message)))["type"].get<std::string>());
    });
    // Attached before the engine starts, with the receiver already connected, so that events sent
    // during the start are not lost.
    handler->attachMessagePort(events.sendPort());
    quickStart();
    // The engine announces the connections it opens when it starts listening.
    handler->startListener();
    ASSERT_TRUE(waitUntil([&] { return types.count(QStringLiteral("request")) == 2; }));
}

TEST_F(ClashLibHandlerTest, PostsFromLibraryThreadsArriveInOrder) {
    ReceivePort port(registry);
    QStringList texts;
    QObject::connect(&port, &ReceivePort::received,
                     [&](const PortMessage &message) { texts << *portText(message); });
    // Four threads post 250 texts each, and the result counts the posts the port accepted.
    EXPECT_EQ(hooks.postBurst(port.id(), "m", 250, 4), 1000);
    ASSERT_TRUE(waitUntil([&] { return texts.size() == 1000; }));
    QList<int> next(4, 0);
    for (const QString &text : texts) {
        // A text reads "m<thread>:<number>"; dropping the first letter turns "m2:17" into thread
        // 2, number 17. Threads may interleave freely, so order is checked per thread: `next`
        // holds the number expected from each.
        const auto parts = text.mid(1).split(u':');
        EXPECT_EQ(parts[1].toInt(), next[parts[0].toInt()]) << text.toStdString();
        next[parts[0].toInt()] = parts[1].toInt() + 1;
    }
}

TEST_F(ClashLibHandlerTest, LibraryPostsWithBadBytesOrToClosedPortsAreNoted) {
    ConsoleCapture console;
    ReceivePort port(registry);
    QStringList texts;
    QObject::connect(&port, &ReceivePort::received,
                     [&](const PortMessage &message) { texts << *portText(message); });
    // The prefix byte 0xFE is invalid in UTF-8. The post is still accepted and arrives with the
    // byte replaced, in front of thread 0 and number 0.
    EXPECT_EQ(hooks.postBurst(port.id(), "\xfe", 1, 1), 1);
    ASSERT_TRUE(waitUntil([&] { return texts.size() == 1; }));
    EXPECT_EQ(texts.first(), QStringLiteral("\uFFFD0:0"));
    EXPECT_EQ(console.count(QStringLiteral("not valid UTF-8")), 1);

    const PortId gone = port.id();
    port.close();
    // None of the ten posts from two threads is accepted, yet the log mentions the closed port
    // once and not ten times.
    EXPECT_EQ(hooks.postBurst(gone, "x", 5, 2), 0);
    EXPECT_EQ(console.count(QStringLiteral("Port %1 is closed").arg(gone)), 1);
}

TEST_F(ClashLibHandlerTest, ClashCoreDrivesTheLibraryEngine) {
    quickStart();
    // Adapts the handler to the interface ClashCore works with. It is declared before the core, so
    // it outlives it.
    ClashLibInterface clashInterface(*handler);
    ClashCore core(clashInterface);
    EXPECT_TRUE(awaitTask(core.isInit()));
    EXPECT_EQ(awaitTask(core.validateConfig(QString::fromUtf8(kProfile))), QString());
    const QList<Group> groups = awaitTask(core.getProxiesGroups());
    ASSERT_FALSE(groups.isEmpty());
    // The profile defines only the group "Proxy"; GLOBAL is added by the engine and must come
    // first.
    EXPECT_EQ(groups.first().name, QStringLiteral("GLOBAL"));
}

} // namespace
} // namespace tw
