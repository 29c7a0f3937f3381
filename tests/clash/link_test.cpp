// The real loopback transport against the engine stand-in process.
#include "clash_test_support.h"

#include "clash/clash_core.h"
#include "clash/clash_service.h"
#include "clash/helper_service_client.h"
#include "models/clash_runtime.h"
#include "models/core.h"
#include "models/core_state.h"
#include "models/external_provider.h"
#include "models/traffic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <csignal>
#include <map>
#include <sys/types.h>
#include <thread>

using namespace std::chrono_literals;
using tw::ClashService;
using tw::Json;
using tw::test::waitUntil;

namespace {

// The folder comes from the environment, so whatever runs the tests has to set the variable.
// Unset, the path is relative to the working directory, and SetUp() stops the test if nothing is
// there.
QString standinPath() {
    return QDir(qEnvironmentVariable("TIDEWELL_TEST_BIN_DIR"))
        .filePath(QStringLiteral("TidewellCore"));
}

// The whole-session test counts on this text: two groups plus GLOBAL make its three groups in that
// order, and Proxy has five members. "JP timeout" is the node whose delay test gives -1. Changing
// a name or the order here means changing the expectations there.
const char *kProfile = R"(mode: rule
proxies:
  - {name: "HK 01", type: ss, server: 192.0.2.1, port: 443, cipher: aes-128-gcm, password: secret}
  - {name: "JP timeout", type: vmess, server: 192.0.2.2, port: 443, uuid: 00000000-0000-0000-0000-000000000000}
  - {name: "US 02", type: trojan, server: 192.0.2.3, port: 443, password: secret}
proxy-groups:
  - {name: Proxy, type: select, proxies: [Auto, "HK 01", "JP timeout", "US 02", DIRECT]}
  - {name: Auto, type: url-test, proxies: ["HK 01", "JP timeout", "US 02"], url: "http://t/204"}
proxy-providers:
  extra: {type: http, url: "http://example.invalid/p", path: ./providers/extra.yaml}
)";

// Registers a listener of the link's events for as long as it lives.
class Listening {
public:
    // Only the reference is kept, so declare the listener before this object: it is then destroyed
    // after it, and the removal still finds it alive.
    explicit Listening(tw::AppMessageListener &listener)
        : m_listener(listener) {
        tw::clashMessage().addListener(&m_listener);
    }
    ~Listening() { tw::clashMessage().removeListener(&m_listener); }
    // A copy would remove the same listener a second time, or too early, when the first of the two
    // is destroyed.
    Listening(const Listening &) = delete;
    Listening &operator=(const Listening &) = delete;

private:
    tw::AppMessageListener &m_listener;
};

// Accepts every connection: for tests that connect sockets of their own.
struct AllowAll : tw::EnginePeerVerifier {
    // Both arguments are ignored. A socket opened by the test belongs to the test process, not to
    // the engine the link started, and the link's own check turns such a connection away.
    bool isEngine(const tw::EngineConnection &, const tw::ExpectedEngine &) override {
        return true;
    }
};

// A helper service that runs the engine as a process of its own (not a
// child of the transport), as the real service does.
class FakeHelper : public QObject, public tw::HelperServiceClient {
public:
    bool running = true;
    bool throwOnPing = false;
    // The refused start is still noted in `calls`, but an engine that already runs is left alone.
    bool refuseStart = false;
    QString launchInstead; // run this executable instead of the one asked for
    // Every call in the order it came, with the argument of a start. Tests compare the whole list,
    // so clear it before checking a second start.
    QStringList calls;
    // Null while no engine has been started, and again after stopEngine(). After a failed launch
    // it still holds the process object until the next stopEngine().
    QProcess *engine = nullptr;

    // The call is noted before the throw, so a failed ping shows in the list too. The exception is
    // kept in the task and comes out where the task is awaited.
    QCoro::Task<bool> ping() override {
        calls << QStringLiteral("ping");
        if (throwOnPing)
            throw std::runtime_error("service query failed");
        co_return running;
    }
    // The parameters are references, which works because the body has no co_await and so runs to
    // its end within the call. A suspension added before their last use would need copies.
    QCoro::Task<bool> start(const QString &path, const QString &arg) override {
        calls << QStringLiteral("start ") + arg;
        if (refuseStart)
            co_return false;
        // Ends the previous engine first: the pointer is overwritten on the next line, and without
        // this the old process would run on beside the new one.
        stopEngine();
        engine = new QProcess(this);
        engine->setProcessChannelMode(QProcess::ForwardedChannels);
        engine->start(launchInstead.isEmpty() ? path : launchInstead, {arg});
        // Blocks the calling thread until the process is up, for at most 5 s, and gives false when
        // the executable could not be launched.
        co_return engine->waitForStarted(5000);
    }
    QCoro::Task<bool> stop() override {
        calls << QStringLiteral("stop");
        stopEngine();
        co_return true;
    }
    // Does nothing without an engine, so start(), stop() and the destructor can call it freely.
    // The wait after the kill collects the process before its object is deleted. A test also calls
    // it directly to let the engine end without the link having asked for it.
    void stopEngine() {
        if (!engine)
            return;
        engine->kill();
        engine->waitForFinished(2000);
        delete engine;
        engine = nullptr;
    }
    ~FakeHelper() override { stopEngine(); }
};

// The helpers build on each other: make() creates the link, start() also preloads it, and
// startWithTestEngine() also connects a socket of the test in the engine's place. The link lives
// in `service`, and the references they return are valid only until that is reset or replaced.
class LinkTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown() still runs, which is why it has to
    // cope with a null `service`. The geo files only need to exist under the right names for these
    // tests; their content is three letters.
    void SetUp() override {
        ASSERT_TRUE(QFile::exists(standinPath())) << standinPath().toStdString();
        ASSERT_TRUE(dir.isValid());
        home = dir.filePath(QStringLiteral("home"));
        assets = dir.filePath(QStringLiteral("assets"));
        // Creates `home` as well, since mkpath makes the missing parents.
        QDir().mkpath(home + QStringLiteral("/profiles"));
        QDir().mkpath(assets);
        for (const QString &name : tw::geoDataFileNames()) {
            QFile f(QDir(assets).filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("geo");
        }
    }

    // Shuts the link down before destroying it, because the destructor does not wait for the
    // engine process and one test's engine could otherwise live on into the next. Tests that reset
    // `service` themselves leave nothing to do here. The variables are unset even when a failed
    // ASSERT ended the test early.
    void TearDown() override {
        if (service) {
            tw::test::awaitTask(service->shutdown());
            service.reset();
        }
        for (const QByteArray &name : hooks)
            qunsetenv(name.constData());
    }

    // Sets the variable in the test process, from where a child inherits it when it is launched.
    // So call this before start(); an engine already running does not see the change. Noting a
    // name twice is harmless, as unsetting it again has no effect.
    void hook(const char *name, const QByteArray &value) {
        qputenv(name, value);
        hooks << name;
    }

    // Makes the link (which starts nothing) and preloads it: the listener is
    // bound and the engine's start begins.
    ClashService &start(ClashService::Options options = {}) {
        // EngineLinkError from the preload is swallowed below so that a test can look at a link
        // whose start failed. Any other exception still fails the test. A test that is about the
        // error itself uses make() and calls preload() on its own.
        ClashService &link = make(std::move(options));
        try {
            tw::test::awaitTask(link.preload());
        } catch (const tw::EngineLinkError &) {
        }
        return link;
    }

    ClashService &make(ClashService::Options options = {}) {
        if (options.enginePath.isEmpty())
            options.enginePath = standinPath();
        // Replaces a link left from an earlier call, which is destroyed here; references to it
        // must not be used afterwards.
        service = std::make_unique<ClashService>(std::move(options));
        service->setTimeoutOverride(5s);
        return *service;
    }

    bool connected() {
        // Polls instead of checking once: preload() can return before the engine has connected.
        return waitUntil([this] { return service->isConnected(); }, 5000);
    }

    // A link whose engine is a socket of the test (the stand-in never connects).
    ClashService &startWithTestEngine(QTcpSocket &engine, ClashService::Options options = {}) {
        hook("TIDEWELL_STANDIN_NO_CONNECT", "1");
        options.verifier = std::make_shared<AllowAll>();
        ClashService &link = start(std::move(options));
        // Possible only after start(), since the port is known once the listener is bound.
        engine.connectToHost(QHostAddress::LocalHost, link.port());
        EXPECT_TRUE(engine.waitForConnected(3000));
        EXPECT_TRUE(connected());
        return link;
    }

    // The next request line the test's engine received.
    static Json nextRequest(QTcpSocket &engine) {
        // Takes exactly one line, so repeated calls give the requests in the order they were
        // written. The `id` in the result must go back in the reply. If no line comes within 3 s,
        // the expectation fails and parsing the empty text throws, which ends the test.
        EXPECT_TRUE(waitUntil([&] { return engine.canReadLine(); }, 3000));
        return Json::parse(engine.readLine().trimmed().toStdString());
    }

    QTemporaryDir dir;
    QString home;
    QString assets;
    QList<QByteArray> hooks;
    // Declared last and so destroyed first, while the temporary folder still exists.
    std::unique_ptr<ClashService> service;
};

TEST_F(LinkTest, MakingTheLinkStartsNothingPreloadDoes) {
    ClashService &link = make();
    EXPECT_FALSE(link.isListening());
    EXPECT_FALSE(link.isStarting());
    // Leaves the event loop a moment, so that a start that was merely queued by the constructor
    // would show up in the next check.
    QTest::qWait(20);
    EXPECT_FALSE(link.engineProcessId().has_value());
    EXPECT_TRUE(tw::test::awaitTask(link.preload()));
    EXPECT_TRUE(link.isListening());
    EXPECT_TRUE(connected());
    // A second preload starts no second engine.
    const auto pid = link.engineProcessId();
    // Succeeds like the first one; the unchanged process id is what shows that the running engine
    // was kept.
    EXPECT_TRUE(tw::test::awaitTask(link.preload()));
    EXPECT_EQ(link.engineProcessId(), pid);
}

TEST_F(LinkTest, RequestsSentBeforeTheEngineConnectsAreWrittenInOrder) {
    const QString record = dir.filePath(QStringLiteral("record.txt"));
    hook("TIDEWELL_STANDIN_RECORD", record.toUtf8());
    ClashService &link = make();
    EXPECT_TRUE(tw::test::awaitTask(link.preload()));
    // Keeps the test meaningful: if the engine had connected already, the three requests below
    // would not be waiting for a connection.
    ASSERT_FALSE(link.isConnected());
    // Each task runs as far as it can when it is called, so the three requests are made in this
    // order here, before the first one is awaited below.
    auto isInit = link.isInit();
    auto valid = link.validateConfig(QStringLiteral("mode: rule"));
    auto memory = link.invoke<QString>(tw::ActionMethod::getMemory);
    EXPECT_FALSE(tw::test::awaitTask(isInit));
    EXPECT_EQ(tw::test::awaitTask(valid), QString());
    EXPECT_EQ(tw::test::awaitTask(memory), QStringLiteral("25165824"));

    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList methods;
    // The text ends with a line feed, so the split leaves an empty last piece, which is not JSON
    // and has to be passed over.
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.isEmpty())
            methods << QString::fromStdString(
                Json::parse(line.toStdString())["method"].get<std::string>());
    EXPECT_EQ(methods, (QStringList{"getIsInit", "validateConfig", "getMemory"}));
}

TEST_F(LinkTest, AWholeSessionThroughTheCore) {
    {
        // The inner block closes the file and so writes it out before the engine is asked to load
        // profile "p1", whose id matches the file name.
        QFile profile(home + QStringLiteral("/profiles/p1.yaml"));
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
        profile.write(kProfile);
    }
    ClashService &link = start();
    tw::ClashCore core(link);
    tw::test::RecordingListener listener;
    const Listening listening(listener);

    // start() has preloaded the link already; this second preload goes through ClashCore and has
    // to succeed on the running engine.
    EXPECT_TRUE(tw::test::awaitTask(core.preload()));
    EXPECT_TRUE(tw::test::awaitTask(core.init(home, assets)));
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/ASN.mmdb")));
    EXPECT_TRUE(tw::test::awaitTask(core.isInit()));
    EXPECT_TRUE(tw::test::awaitTask(core.setState(tw::CoreState{})));

    tw::UpdateConfigParams params;
    params.profileId = QStringLiteral("p1");
    // Chooses a member other than the first, Auto, so that the "US 02" checked below can only come
    // from this map.
    params.params.selectedMap.insert(QStringLiteral("Proxy"), QStringLiteral("US 02"));
    // Where the geo-data update below downloads from (a build may set none).
    params.config.geoXUrl.asn = QStringLiteral("https://mirror.example/GeoLite2-ASN.mmdb");
    EXPECT_EQ(tw::test::awaitTask(core.updateConfig(params)), QString());

    auto groups = tw::test::awaitTask(core.getProxiesGroups());
    // An ASSERT because the lines below index the list: GLOBAL comes first, then Proxy and Auto in
    // the order of the profile.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].name, QStringLiteral("GLOBAL"));
    EXPECT_EQ(groups[1].name, QStringLiteral("Proxy"));
    EXPECT_EQ(groups[1].now, QStringLiteral("US 02"));
    EXPECT_EQ(groups[1].all.size(), 5);
    EXPECT_EQ(groups[2].type, tw::GroupType::URLTest);

    tw::ChangeProxyParams change;
    change.groupName = QStringLiteral("Proxy");
    change.proxyName = QStringLiteral("HK 01");
    EXPECT_EQ(tw::test::awaitTask(core.changeProxy(change)), QString());
    change.proxyName = QStringLiteral("Nowhere");
    // An empty answer means success and text is the error. The group list read next shows that the
    // refused change left "HK 01" selected.
    EXPECT_FALSE(tw::test::awaitTask(core.changeProxy(change)).isEmpty());
    groups = tw::test::awaitTask(core.getProxiesGroups());
    EXPECT_EQ(groups[1].now, QStringLiteral("HK 01"));

    // A node that times out is reported as -1, not as a missing value: an empty optional would not
    // equal -1. DIRECT has to give a positive delay.
    EXPECT_EQ(
        tw::test::awaitTask(core.getDelay(QStringLiteral("http://t"), QStringLiteral("JP timeout")))
            .value,
        -1);
    EXPECT_GT(
        *tw::test::awaitTask(core.getDelay(QStringLiteral("http://t"), QStringLiteral("DIRECT")))
             .value,
        0);

    // Logging is switched on before the listener starts, so that the log lines of its first
    // connections are among the recorded events.
    core.startLog();
    EXPECT_EQ(tw::test::awaitTask(core.startListener()), tw::ClashCore::ListenerStart::started);
    EXPECT_TRUE(
        waitUntil([&] { return listener.events.filter(QStringLiteral("log:[TCP]")).size() >= 2; }));
    core.stopLog();
    EXPECT_EQ(tw::test::awaitTask(core.getConnections()).size(), 2);
    // Asks the engine again on each try, because the total grows only once traffic has passed.
    EXPECT_TRUE(
        waitUntil([&] { return tw::test::awaitTask(core.getTotalTraffic()).down().value() > 0; }));
    EXPECT_GT(tw::test::awaitTask(core.getTraffic()).up().value(), 0);
    const auto providers = tw::test::awaitTask(core.getExternalProviders());
    ASSERT_EQ(providers.size(), 1);
    EXPECT_EQ(providers[0].vehicleType, QStringLiteral("HTTP"));
    EXPECT_TRUE(tw::test::awaitTask(core.getExternalProvider(QStringLiteral("extra"))).has_value());
    EXPECT_FALSE(tw::test::awaitTask(core.getExternalProvider(QStringLiteral("none"))).has_value());
    EXPECT_FALSE(tw::test::awaitTask(core.validateConfig(QStringLiteral("proxies: ["))).isEmpty());
    tw::UpdateGeoDataParams geo;
    geo.geoType = QStringLiteral("ASN");
    geo.geoName = QStringLiteral("ASN.mmdb");
    EXPECT_EQ(tw::test::awaitTask(core.updateGeoData(geo)), QString());

    EXPECT_TRUE(listener.events.contains(QStringLiteral("loaded:extra")));
    EXPECT_TRUE(listener.events.contains(QStringLiteral("delay:JP timeout=-1")));
    EXPECT_TRUE(listener.events.contains(QStringLiteral("request:standin-conn-1")));

    // Read before the shutdown, after which the link no longer gives an id.
    const auto pid = link.engineProcessId();
    ASSERT_TRUE(pid.has_value());
    tw::test::awaitTask(core.shutdown());
    EXPECT_FALSE(link.isConnected());
    EXPECT_FALSE(link.engineProcessId().has_value());
    // Signal 0 sends nothing and only asks whether the process exists; a result other than 0 here
    // means that it is gone.
    EXPECT_TRUE(waitUntil([&] { return ::kill(pid_t(*pid), 0) != 0; }));
}

TEST_F(LinkTest, TheStandInAnswersEveryMethodWithItsReplyKind) {
    ClashService &link = start();
    ASSERT_TRUE(connected());
    link.setTimeoutOverride(3s);
    tw::test::LogCapture logs;

    tw::ChangeProxyParams change;
    change.groupName = QStringLiteral("GLOBAL");
    change.proxyName = QStringLiteral("DIRECT");
    tw::UpdateGeoDataParams geo;
    geo.geoType = QStringLiteral("ASN");
    geo.geoName = QStringLiteral("ASN.mmdb");
    tw::DelayTestParams delay;
    delay.proxyName = QStringLiteral("DIRECT");
    delay.testUrl = QStringLiteral("http://t");
    // Holds data only for the methods that need some; the loop below sends null for the others. A
    // new method that needs data has to be added here.
    const std::map<tw::ActionMethod, Json> data{
        {tw::ActionMethod::initClash, Json(tw::toStd(home))},
        {tw::ActionMethod::validateConfig, Json("mode: rule")},
        {tw::ActionMethod::updateConfig, tw::paramsData(tw::UpdateConfigParams{})},
        {tw::ActionMethod::changeProxy, tw::paramsData(change)},
        {tw::ActionMethod::asyncTestDelay, tw::paramsData(delay)},
        {tw::ActionMethod::closeConnection, Json("x")},
        {tw::ActionMethod::getExternalProvider, Json("x")},
        {tw::ActionMethod::updateGeoData, tw::paramsData(geo)},
        {tw::ActionMethod::updateExternalProvider, Json("x")},
        {tw::ActionMethod::sideLoadExternalProvider, Json("x")},
        {tw::ActionMethod::setState, tw::paramsData(tw::CoreState{})},
    };
    // Given as the result of a time-out, so that a missing answer can be told from a reply, which
    // may well be null or false.
    const Json noAnswer = "<no answer>";
    // Runs over the enum itself, so a newly added method is tested without touching this loop.
    for (const tw::ActionMethod method : tw::enumValues<tw::ActionMethod>()) {
        if (method == tw::ActionMethod::shutdown)
            continue; // last: the engine ends with it
        const auto it = data.find(method);
        const Json result =
            tw::test::awaitTask(link.invoke<Json>(method, it == data.end() ? Json() : it->second,
                                                  std::nullopt, [&] { return noAnswer; }));
        const std::string name = tw::enumJsonName(method).toStdString();
        EXPECT_NE(result, noAnswer) << name;
        if (method == tw::ActionMethod::message)
            EXPECT_EQ(result, Json(true)) << name; // an event reply completes its request with true
        else
            EXPECT_TRUE(tw::replyDataMatches(method, result)) << name << ": " << result.dump();
    }

    // A request the engine cannot carry out still gets a reply of its kind.
    bool timedOut = false;
    // False is both the reply expected here and the time-out result, so the value alone proves
    // nothing. The flag, set only by the time-out handler, tells the two apart.
    EXPECT_FALSE(tw::test::awaitTask(
        link.invoke<bool>(tw::ActionMethod::setState, Json("not json"), std::nullopt, [&] {
            timedOut = true;
            return false;
        })));
    EXPECT_FALSE(timedOut);
    // No reply was refused for its kind (that would log the request's id).
    EXPECT_TRUE(logs.lines.filter(QStringLiteral("#")).isEmpty())
        << logs.lines.join(u'\n').toStdString();

    const auto pid = link.engineProcessId();
    ASSERT_TRUE(pid.has_value());
    EXPECT_TRUE(tw::test::awaitTask(link.invoke<bool>(tw::ActionMethod::shutdown)));
    EXPECT_TRUE(waitUntil([&] { return ::kill(pid_t(*pid), 0) != 0; }));
}

TEST_F(LinkTest, ALastReplyWithoutItsLineFeedIsReadWhenTheEngineCloses) {
    QTcpSocket engine;
    ClashService &link = startWithTestEngine(engine);
    link.setTimeoutOverride(3s);
    auto request = link.invoke<QString>(tw::ActionMethod::getMemory);
    const Json sent = nextRequest(engine);
    // The text ends at its closing brace, with no line feed. The link can take it as a line only
    // once the connection closes, and has to do so before it gives up the requests still open.
    engine.write(Json{{"method", "getMemory"}, {"data", "42"}, {"id", sent["id"]}}.dump().c_str());
    // Bytes still waiting to be written are sent before the socket closes, so the reply is not cut
    // off.
    engine.disconnectFromHost();
    EXPECT_EQ(tw::test::awaitTask(request), QStringLiteral("42"));
}

// Reads a line a turn; with `offThreadLineBytes`, every fifth reply is long
// enough to be read on a worker, and those behind it wait in line for it.
class SlicedLinkTest : public LinkTest {
protected:
    void readsEveryReplyAndEventInOrderUpToTheEnd(qsizetype offThreadLineBytes);
};

TEST_F(SlicedLinkTest, ALinkReadALineATurnKeepsEveryReplyAndEventInOrderUpToItsEnd) {
    // Uses the link's own threshold, so the long replies are twice that size; the other test
    // lowers it to 1024 bytes.
    readsEveryReplyAndEventInOrderUpToTheEnd(tw::kOffThreadReplyLineBytes);
}

TEST_F(SlicedLinkTest, LargeRepliesReadOnAWorkerKeepTheirPlaceAmongLinesReadATurnEach) {
    readsEveryReplyAndEventInOrderUpToTheEnd(1024);
}

void SlicedLinkTest::readsEveryReplyAndEventInOrderUpToTheEnd(qsizetype offThreadLineBytes) {
    ClashService::Options options;
    options.readSlice = 0us; // every slice stops after its first line
    options.offThreadLineBytes = offThreadLineBytes;
    QTcpSocket engine;
    ClashService &link = startWithTestEngine(engine, options);
    tw::test::RecordingListener listener;
    const Listening listening(listener);
    constexpr int kCount = 20;
    // All twenty requests are open before the first reply is written, so a reply that overtook
    // another or got lost would show in the comparison at the end.
    std::vector<QCoro::Task<QString>> requests;
    for (int i = 0; i < kCount; ++i)
        requests.push_back(link.invoke<QString>(tw::ActionMethod::getMemory));
    // An event before each reply; the last reply lacks its line feed and the
    // engine closes right after it, cut into chunks across the lines.
    const auto answer = [&](int i) {
        // Replies 2, 7, 12 and 17 are the long ones. With a threshold of 1024, reply 2 is "2"
        // followed by 2048 letters, which is over the limit even before the JSON around it is
        // counted. The leading number keeps every answer different.
        return std::to_string(i) +
               std::string(i % 5 == 2 ? std::size_t(2 * offThreadLineBytes) : 0, 'x');
    };
    QByteArray stream;
    QStringList events;
    for (int i = 0; i < kCount; ++i) {
        // The requests arrive in the order they were made, so reply i carries the id of request i.
        const Json sent = nextRequest(engine);
        const std::string payload = "event " + std::to_string(i);
        events << QStringLiteral("log:") + QString::fromStdString(payload);
        const Json event = {{"type", "log"},
                            {"data", {{"LogLevel", "info"}, {"Payload", payload}}}};
        // The event is JSON text inside the `data` string, so it is encoded twice, and its id is
        // null because it answers no request. It ends in a line feed, while the replies end in
        // "\r\n", which mixes the two endings in one stream.
        stream +=
            Json{{"method", "message"}, {"data", event.dump()}, {"id", nullptr}}.dump() + "\n";
        stream += Json{{"method", "getMemory"}, {"data", answer(i)}, {"id", sent["id"]}}.dump();
        if (i + 1 < kCount)
            stream += "\r\n";
    }
    // Pieces of 37 bytes do not line up with the lines, so line texts and "\r\n" pairs can be
    // split between two reads. The last piece is simply shorter.
    for (qsizetype at = 0; at < stream.size(); at += 37) {
        engine.write(stream.mid(at, 37));
        engine.flush();
    }
    engine.disconnectFromHost();
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(tw::test::awaitTask(requests[std::size_t(i)]), QString::fromStdString(answer(i)));
    // Events can arrive after the replies that follow them in the stream, so wait for the full
    // number before comparing their order.
    EXPECT_TRUE(waitUntil([&] { return listener.events.size() == kCount; }, 3000));
    EXPECT_EQ(listener.events, events);
}

TEST_F(LinkTest, BadLinesAreLoggedAndSkippedWithoutClosingTheLink) {
    hook("TIDEWELL_STANDIN_MALFORMED", "1");
    tw::test::LogCapture logs;
    ClashService &link = start();
    EXPECT_EQ(tw::test::awaitTask(link.invoke<QString>(tw::ActionMethod::getMemory)),
              QStringLiteral("25165824"));
    // Not JSON, empty, unknown method, an undecodable event, a broken list.
    // Events reach ClashMessage through the event queue: deliver what the
    // lines before the reply posted.
    QCoreApplication::sendPostedEvents();
    // The reply above came after these lines, so reading went on past them. A bad event has its
    // own message, checked next.
    EXPECT_GE(logs.lines.filter(QStringLiteral("skipped a reply line")).size(), 4);
    EXPECT_TRUE(logs.contains(QStringLiteral("engine event dropped")));
    EXPECT_TRUE(link.isConnected());
}

TEST_F(LinkTest, RepliesEndingInCrLfOrCrOrPaddedWithBlanksDecode) {
    for (const auto &[name, value] :
         std::vector<std::pair<const char *, QByteArray>>{{"TIDEWELL_STANDIN_LINE_ENDING", "crlf"},
                                                          {"TIDEWELL_STANDIN_LINE_ENDING", "cr"},
                                                          {"TIDEWELL_STANDIN_PAD", "1"}}) {
        hook(name, value);
        ClashService &link = start();
        EXPECT_EQ(tw::test::awaitTask(link.invoke<QString>(tw::ActionMethod::getMemory)),
                  QStringLiteral("25165824"))
            << name << "=" << value.constData();
        // A second request on the same connection: whatever remains of the first reply's ending or
        // padding must not spoil the next line.
        EXPECT_TRUE(tw::test::awaitTask(link.stopLog())) << value.constData();
        tw::test::awaitTask(service->shutdown());
        service.reset();
        // Unset within the loop, or the last pass would run with the "cr" ending as well as the
        // padding.
        qunsetenv(name);
    }
}

TEST_F(LinkTest, LateAndMissingAnswersEndWithTheDefault) {
    hook("TIDEWELL_STANDIN_LATE", "getMemory:400");
    hook("TIDEWELL_STANDIN_SILENT", "getIsInit");
    ClashService &link = start();
    ASSERT_TRUE(connected());
    // Too short for the delayed getMemory answer, which therefore ends as an empty string; the 3 s
    // set further down are enough for it. getIsInit is not answered at all, so its false is the
    // time-out result.
    link.setTimeoutOverride(150ms);
    EXPECT_EQ(tw::test::awaitTask(link.invoke<QString>(tw::ActionMethod::getMemory)), QString());
    EXPECT_FALSE(tw::test::awaitTask(link.isInit()));
    link.setTimeoutOverride(3s);
    EXPECT_EQ(tw::test::awaitTask(link.invoke<QString>(tw::ActionMethod::getMemory)),
              QStringLiteral("25165824"));
}

TEST_F(LinkTest, AnEngineThatExitsAtOnceLeavesRequestsToTimeOutAndAllowsARestart) {
    hook("TIDEWELL_STANDIN_EXIT_AT_ONCE", "3");
    tw::test::LogCapture logs;
    ClashService &link = start();
    // Nobody will answer, so the request is given only 100 ms to end with its default.
    link.setTimeoutOverride(100ms);
    EXPECT_FALSE(tw::test::awaitTask(link.isInit()));
    EXPECT_TRUE(
        waitUntil([&] { return logs.contains(QStringLiteral("engine exited with code 3")); }));
    // Matters for the restart below: reStart() returns at once while a start is still counted as
    // under way.
    EXPECT_FALSE(link.isStarting());

    // Must come before reStart(), or the new engine would inherit the variable and exit as well.
    qunsetenv("TIDEWELL_STANDIN_EXIT_AT_ONCE");
    link.setTimeoutOverride(5s);
    tw::test::awaitTask(link.reStart());
    EXPECT_FALSE(link.isStarting());
    EXPECT_EQ(tw::test::awaitTask(link.invoke<QString>(tw::ActionMethod::getMemory)),
              QStringLiteral("25165824"));
}

TEST_F(LinkTest, AMissingEngineIsReportedAndANewStartStillWorks) {
    ClashService::Options options;
    options.enginePath = dir.filePath(QStringLiteral("no/such/TidewellCore"));
    tw::test::LogCapture logs;
    ClashService &link = start(options);
    // The spy is attached after start() has returned, so the failure may or may not have been
    // signalled by the time of the check. wait() only sees a new signal, hence the look at the
    // count first.
    QSignalSpy failed(&link, &ClashService::engineStartFailed);
    EXPECT_TRUE(failed.count() > 0 || failed.wait(5000));
    EXPECT_TRUE(failed.first().first().toString().contains(QStringLiteral("no/such/TidewellCore")));
    EXPECT_TRUE(logs.contains(QStringLiteral("Cannot start the engine")));
    EXPECT_FALSE(link.isStarting());

    // The same link object takes the new path on its next start; it does not have to be made
    // again.
    link.setEnginePath(standinPath());
    tw::test::awaitTask(link.reStart());
    EXPECT_TRUE(connected());
}

TEST_F(LinkTest, AShutdownDuringTheFirstStartEndsItQuietly) {
    ClashService &link = start();
    QSignalSpy failed(&link, &ClashService::engineStartFailed);
    // Shows that the shutdown below really falls into a start that is still under way.
    EXPECT_TRUE(link.isStarting());
    EXPECT_TRUE(tw::test::awaitTask(link.shutdown()));
    EXPECT_TRUE(waitUntil([&] { return !link.isStarting(); }));
    // Time for a late failure signal to arrive, so that the zero below is not just a check made
    // too early.
    QTest::qWait(50);
    EXPECT_EQ(failed.count(), 0);
    tw::test::awaitTask(link.reStart());
    EXPECT_TRUE(connected());
}

TEST_F(LinkTest, AForeignConnectionIsRefusedAndTheEngineKeepsItsLink) {
    ClashService &link = start();
    ASSERT_TRUE(connected());
    QSignalSpy refused(&link, &ClashService::connectionRefused);
    QSignalSpy errors(&link, &ClashService::linkError);
    // This socket belongs to the test process, and the link uses its own check here, not AllowAll,
    // so the connection has to be refused.
    QTcpSocket intruder;
    intruder.connectToHost(QHostAddress::LocalHost, link.port());
    ASSERT_TRUE(intruder.waitForConnected(3000));
    EXPECT_TRUE(refused.wait(3000));
    EXPECT_TRUE(
        waitUntil([&] { return intruder.state() == QAbstractSocket::UnconnectedState; }, 3000));
    EXPECT_TRUE(link.isConnected());
    EXPECT_EQ(tw::test::awaitTask(link.invoke<QString>(tw::ActionMethod::getMemory)),
              QStringLiteral("25165824"));
    // Turning a stranger away is not an error of the engine's link, so only connectionRefused may
    // be signalled.
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(LinkTest, ASecondConnectionReplacesTheFirst) {
    hook("TIDEWELL_STANDIN_NO_CONNECT", "1");
    ClashService::Options options;
    options.verifier = std::make_shared<AllowAll>();
    ClashService &link = start(options);
    link.setTimeoutOverride(2s);

    QTcpSocket first;
    first.connectToHost(QHostAddress::LocalHost, link.port());
    ASSERT_TRUE(first.waitForConnected(3000));
    ASSERT_TRUE(connected());
    // The short time-out is set around this one request, whose reply will not come, and is put
    // back at once for the request to the second connection.
    link.setTimeoutOverride(300ms);
    auto toFirst = link.invoke<QString>(tw::ActionMethod::getMemory);
    link.setTimeoutOverride(2s);
    ASSERT_TRUE(waitUntil([&] { return first.canReadLine(); }, 3000));
    const Json firstRequest = Json::parse(first.readLine().trimmed().toStdString());

    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, link.port());
    ASSERT_TRUE(second.waitForConnected(3000));
    EXPECT_TRUE(
        waitUntil([&] { return first.state() == QAbstractSocket::UnconnectedState; }, 3000));
    // The reply to the first connection's request is lost with it.
    EXPECT_EQ(tw::test::awaitTask(toFirst), QString());

    auto toSecond = link.invoke<QString>(tw::ActionMethod::getMemory);
    ASSERT_TRUE(waitUntil([&] { return second.canReadLine(); }, 3000));
    const Json request = Json::parse(second.readLine().trimmed().toStdString());
    // Ids are not used again on a new connection, so a reply meant for the first could not be
    // taken for an answer to this request.
    EXPECT_NE(request["id"], firstRequest["id"]);
    second.write(
        Json{{"method", "getMemory"}, {"data", "42"}, {"id", request["id"]}}.dump().c_str());
    // The ending is written apart from the text, so the link may have to join the line from two
    // reads.
    second.write("\r\n");
    EXPECT_EQ(tw::test::awaitTask(toSecond), QStringLiteral("42"));
}

TEST_F(LinkTest, AStopEndsWithTheEngineChildReaped) {
    ClashService &link = start();
    ASSERT_TRUE(connected());
    const auto pid = link.engineProcessId();
    ASSERT_TRUE(pid.has_value());
    EXPECT_TRUE(tw::test::awaitTask(link.shutdown()));
    // Gone from the process table when the stop completes, not only killed:
    // the app's exit right after it finds no child still running.
    EXPECT_NE(::kill(pid_t(*pid), 0), 0);
    // Covers the process objects the link still owns, whatever their ids: none may be running, not
    // just the one whose id was noted.
    for (const QProcess *process : link.findChildren<QProcess *>())
        EXPECT_EQ(process->state(), QProcess::NotRunning);
}

TEST_F(LinkTest, RestartStopsTheChildKeepsThePortAndIgnoresTheOldLinksErrors) {
    ClashService &link = start();
    ASSERT_TRUE(connected());
    const quint16 port = link.port();
    const auto firstPid = link.engineProcessId();
    ASSERT_TRUE(firstPid.has_value());
    QSignalSpy errors(&link, &ClashService::linkError);

    // Runs up to its first wait before it returns, so the call on the next line already finds a
    // start under way.
    auto restart = link.reStart();
    auto dropped = link.reStart(); // a start is under way: returns at once
    EXPECT_TRUE(dropped.isReady());
    tw::test::awaitTask(restart);
    ASSERT_TRUE(connected());
    // The listener stays bound across a restart, so the new engine is given the same port.
    EXPECT_EQ(link.port(), port);
    ASSERT_TRUE(link.engineProcessId().has_value());
    EXPECT_NE(*link.engineProcessId(), *firstPid);
    EXPECT_TRUE(waitUntil([&] { return ::kill(pid_t(*firstPid), 0) != 0; }));
    EXPECT_EQ(tw::test::awaitTask(link.invoke<QString>(tw::ActionMethod::getMemory)),
              QStringLiteral("25165824"));
    // The old connection breaks when its engine is stopped, and that must not be signalled as an
    // error of the link.
    EXPECT_EQ(errors.count(), 0);
}

// What was asked of an engine that is gone ends with the time-out result at
// once, not when its (here hour-long) time-out comes; what was asked while no
// engine was connected still waits for the next one.
TEST_F(LinkTest, RequestsToAnEngineThatIsGoneEndAtOnce) {
    // Three ways to lose the engine: the connection ends from its side, or the app restarts or
    // stops it. Each must end the open requests in the same way.
    enum class Gone { closesItsEnd, isRestarted, isStopped };
    for (const Gone gone : {Gone::closesItsEnd, Gone::isRestarted, Gone::isStopped}) {
        SCOPED_TRACE(int(gone));
        QTcpSocket engine;
        ClashService &link = startWithTestEngine(engine);
        // With an hour to go, the requests can only become ready during the test if the link ends
        // them itself.
        link.setTimeoutOverride(std::chrono::hours(1));
        auto memory = link.invoke<QString>(tw::ActionMethod::getMemory);
        auto isInit = link.isInit();
        ASSERT_TRUE(waitUntil([&] { return link.pendingCount() == 2; }));
        EXPECT_FALSE(memory.isReady());
        switch (gone) {
        case Gone::closesItsEnd:
            engine.disconnectFromHost();
            break;
        case Gone::isRestarted:
            tw::test::awaitTask(link.reStart());
            break;
        case Gone::isStopped:
            tw::test::awaitTask(link.shutdown());
            break;
        }
        ASSERT_TRUE(waitUntil([&] { return memory.isReady() && isInit.isReady(); }));
        EXPECT_EQ(tw::test::awaitTask(memory), QString());
        EXPECT_FALSE(tw::test::awaitTask(isInit));
        EXPECT_EQ(link.pendingCount(), 0);
        tw::test::awaitTask(link.shutdown());
        // Ends the link before this pass's socket goes out of scope; the next pass makes a new
        // one.
        service.reset();
    }
}

TEST_F(LinkTest, HelperStartRunsTheAppFoldersEngineAndIsAccepted) {
    auto helper = std::make_shared<FakeHelper>();
    ClashService::Options options;
    options.helper = helper;
    ClashService &link = start(options);
    ASSERT_TRUE(connected());
    // The process belongs to the helper, so the link has no child of its own to name. Its
    // connection is accepted all the same.
    EXPECT_FALSE(link.engineProcessId().has_value());
    // One ping, then one start with the port as its only argument; the exact list also rules out a
    // second attempt.
    EXPECT_EQ(helper->calls, (QStringList{"ping", QStringLiteral("start %1").arg(link.port())}));
    EXPECT_EQ(tw::test::awaitTask(link.invoke<QString>(tw::ActionMethod::getMemory)),
              QStringLiteral("25165824"));

    // A later start goes through the service again; no child to stop.
    helper->calls.clear();
    tw::test::awaitTask(link.reStart());
    ASSERT_TRUE(connected());
    EXPECT_EQ(helper->calls, (QStringList{"ping", QStringLiteral("start %1").arg(link.port())}));
    tw::test::awaitTask(link.shutdown());
    EXPECT_TRUE(helper->calls.contains(QStringLiteral("stop")));
}

TEST_F(LinkTest, HelperRunningAnotherExecutableIsRefused) {
    const QString copy = dir.filePath(QStringLiteral("other/TidewellCore"));
    // QFile::copy does not create folders, so the target's folder has to be there first.
    QDir().mkpath(QFileInfo(copy).path());
    ASSERT_TRUE(QFile::copy(standinPath(), copy));
    auto helper = std::make_shared<FakeHelper>();
    // The copy has the same content and file name but another path, so the refusal shows that
    // being the same program is not enough.
    helper->launchInstead = copy;
    ClashService::Options options;
    options.helper = helper;
    ClashService &link = start(options);
    QSignalSpy refused(&link, &ClashService::connectionRefused);
    EXPECT_TRUE(refused.wait(5000));
    EXPECT_FALSE(link.isConnected());
}

TEST_F(LinkTest, AFailingOrRefusingHelperFallsBackToADirectStart) {
    for (const bool throwOnPing : {true, false}) {
        auto helper = std::make_shared<FakeHelper>();
        helper->throwOnPing = throwOnPing;
        // Exactly one failure a pass: first the ping throws, then the ping succeeds and the start
        // is refused.
        helper->refuseStart = !throwOnPing;
        ClashService::Options options;
        options.helper = helper;
        ClashService &link = start(options);
        ASSERT_TRUE(connected());
        // Only an engine the link launched itself has an id here, so this proves the direct start.
        EXPECT_TRUE(link.engineProcessId().has_value());
        EXPECT_FALSE(link.isStarting());
        tw::test::awaitTask(service->shutdown());
        service.reset();
    }
}

TEST_F(LinkTest, AListenerThatCannotBindFailsPreloadAndStartsNothing) {
    QTcpServer taken;
    // Port 0 lets the system pick a free port. The server holds on to it for the whole test, so
    // the link's attempt to bind the same one fails.
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    ClashService::Options options;
    options.listenPort = taken.serverPort();
    // make() and not start(), because start() swallows the very exception this test expects.
    ClashService &link = make(options);
    EXPECT_THROW(tw::test::awaitTask(link.preload()), tw::EngineLinkError);
    EXPECT_FALSE(link.isStarting());
    EXPECT_FALSE(link.engineProcessId().has_value());
    EXPECT_TRUE(tw::test::awaitTask(link.shutdown())); // nothing running
}

TEST_F(LinkTest, DestroyClosesTheListener) {
    ClashService &link = start();
    ASSERT_TRUE(connected());
    EXPECT_TRUE(tw::test::awaitTask(link.destroy()));
    EXPECT_FALSE(link.isListening());
}

// A peer check that waits until the test lets it answer.
struct HeldVerifier : tw::EnginePeerVerifier {
    // Atomic, like `released`, because the check runs on another thread than the test that reads
    // and sets them.
    std::atomic<int> asked{0};
    std::atomic<bool> released{false};
    bool isEngine(const tw::EngineConnection &, const tw::ExpectedEngine &) override {
        // Counted before the wait, so the test can tell that the check has begun while it is still
        // held.
        ++asked;
        // Blocks the thread it runs on. Were that the test's own thread, `released` could not be
        // set any more and the test would hang.
        while (!released)
            std::this_thread::sleep_for(1ms);
        return true;
    }
};

TEST_F(LinkTest, ThePeerCheckRunsOffTheUiThreadAndHoldsTheRequestsUntilItAnswers) {
    auto verifier = std::make_shared<HeldVerifier>();
    // Lets the check go even when an ASSERT leaves the test early; otherwise its thread would wait
    // for ever.
    struct Release {
        HeldVerifier *v;
        ~Release() { v->released = true; }
    } release{verifier.get()};
    ClashService::Options options;
    options.verifier = verifier;
    ClashService &link = start(options);
    ASSERT_TRUE(waitUntil([&] { return verifier->asked > 0; }));
    // The UI thread goes on while the check runs; requests wait.
    bool timerRan = false;
    // Runs only if the event loop turns, which proves that the held check does not block this
    // thread.
    QTimer::singleShot(0, [&] { timerRan = true; });
    auto memory = link.invoke<QString>(tw::ActionMethod::getMemory);
    EXPECT_TRUE(waitUntil([&] { return timerRan; }));
    EXPECT_FALSE(link.isConnected());
    EXPECT_FALSE(memory.isReady());
    verifier->released = true;
    EXPECT_EQ(tw::test::awaitTask(memory), QStringLiteral("25165824"));
    EXPECT_TRUE(link.isConnected());
}

TEST_F(LinkTest, OnceTheHelpersEngineIsGoneACopyStartedByHandIsRefused) {
    struct Case {
        const char *what;
        // How the engine is lost in this case, given the link and the helper; the first case needs
        // only the one and the second only the other.
        std::function<void(ClashService &, FakeHelper &)> end;
    };
    const QList<Case> cases = {
        {"the app shut it down",
         [](ClashService &link, FakeHelper &) { tw::test::awaitTask(link.shutdown()); }},
        {"it ended by itself", [](ClashService &, FakeHelper &helper) { helper.stopEngine(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto helper = std::make_shared<FakeHelper>();
        ClashService::Options options;
        options.helper = helper;
        ClashService &link = start(options);
        ASSERT_TRUE(connected());
        c.end(link, *helper);
        // The link may notice the end of the helper's engine only a little later. Until it has
        // dropped that engine, a newcomer would be tested against the old expectation.
        ASSERT_TRUE(waitUntil([&] { return !link.expectedEngine().isSet(); }));

        // The same executable, started by someone else.
        QSignalSpy refused(&link, &ClashService::connectionRefused);
        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        // The same path and the same port as a start by the helper would use, so only the question
        // of who started it differs.
        other.start(standinPath(), {QString::number(link.port())});
        EXPECT_TRUE(refused.wait(5000));
        other.kill();
        other.waitForFinished(2000);

        // A new start through the service is accepted again.
        tw::test::awaitTask(link.reStart());
        EXPECT_TRUE(connected());
        tw::test::awaitTask(link.shutdown());
        service.reset();
    }
}

TEST_F(LinkTest, ADirectEngineThatEndsByItselfIsNoLongerExpected) {
    hook("TIDEWELL_STANDIN_EXIT_AT_ONCE", "0");
    ClashService &link = start();
    // The exit is noticed through the event loop, so it is waited for; the expectation must be
    // gone by the time the id is.
    EXPECT_TRUE(waitUntil([&] { return !link.engineProcessId().has_value(); }));
    EXPECT_FALSE(link.expectedEngine().isSet());
}

TEST_F(LinkTest, DestroyingTheLinkNeverWaitsForItsChild) {
    ClashService &link = start();
    ASSERT_TRUE(connected());
    const auto pid = link.engineProcessId();
    ASSERT_TRUE(pid.has_value());
    // Reset without a shutdown on purpose. TearDown() then finds a null `service` and skips its
    // own shutdown.
    service.reset();
    // Killed, but nobody has waited for it yet: it is still in the table.
    EXPECT_EQ(::kill(pid_t(*pid), 0), 0);
    // The event loop collects it later.
    EXPECT_TRUE(waitUntil([&] { return ::kill(pid_t(*pid), 0) != 0; }));
}

TEST_F(LinkTest, AReplyLineOverTheLimitIsLoggedAndDroppedAndTheLinkGoesOn) {
    ClashService::Options options;
    // Each part of the long line below has 700 bytes and would fit; only together, at 1400, do
    // they pass this limit. The link therefore has to count across reads.
    options.maxLineBytes = 1024;
    tw::test::LogCapture logs;
    QTcpSocket engine;
    ClashService &link = startWithTestEngine(engine, options);
    auto request = link.invoke<QString>(tw::ActionMethod::getMemory);
    const Json sent = nextRequest(engine);
    const std::string reply =
        Json{{"method", "getMemory"}, {"data", "42"}, {"id", sent["id"]}}.dump() + "\n";
    // Too long a line in two parts, its end, then the real reply.
    engine.write(QByteArray(700, 'x'));
    engine.flush();
    engine.write(QByteArray(700, 'y') + "\n" + QByteArray::fromStdString(reply));
    // The real reply shares its write with the end of the dropped line, so dropping must stop
    // exactly at the line feed.
    EXPECT_EQ(tw::test::awaitTask(request), QStringLiteral("42"));
    EXPECT_TRUE(logs.contains(QStringLiteral("dropped 1 reply line(s) longer than 1024 bytes")));
    EXPECT_TRUE(link.isConnected());
}

// Notes `name` once `task` has ended, with what it gave.
QCoro::Task<void> noteWhenAnswered(QCoro::Task<QString> task, QStringList &answers, QString name) {
    // The task and the name are held by value and live as long as this coroutine. `answers` is
    // only a reference, so the caller's list has to outlive the wait.
    const QString answer = co_await task;
    answers << name + QStringLiteral("=") + answer;
}

// A reply line of `text` to `request`, as the engine writes it.
QByteArray replyLine(const Json &request, const std::string &text) {
    // The text goes through the JSON writer, which throws on bytes that are not UTF-8; a reply
    // with such bytes has to be put together by hand. The line feed is the last byte, so cutting
    // one byte leaves an unfinished line.
    return QByteArray::fromStdString(
        Json{{"method", request["method"]}, {"data", text}, {"id", request["id"]}}.dump() + "\n");
}

TEST_F(LinkTest, LargeRepliesAreReadOffTheUiThreadAndHandedOnInTheOrderTheyCame) {
    ClashService::Options options;
    options.offThreadLineBytes = 1024;
    QTcpSocket engine;
    ClashService &link = startWithTestEngine(engine, options);
    QStringList answers;
    std::vector<QCoro::Task<void>> waiting;
    for (const char *name : {"escaped", "notUtf8", "small"})
        waiting.push_back(noteWhenAnswered(link.invoke<QString>(tw::ActionMethod::getProxies),
                                           answers, QString::fromLatin1(name)));
    // The requests come in the order of the names above, so each id is matched with the answer of
    // that name.
    const Json escapedRequest = nextRequest(engine);
    const Json notUtf8Request = nextRequest(engine);
    const Json smallRequest = nextRequest(engine);

    // JSON inside the text, as the engine sends its lists: escapes all along.
    std::string escaped;
    for (int i = 0; i < 200; ++i)
        escaped += R"({"host":"h\u00e9-)" + std::to_string(i) + "\\t\u20ac\x01\"},";
    const QByteArray escapedLine = replyLine(escapedRequest, escaped);
    // More than three times the threshold, so each of the three parts sent below has at least 1024
    // bytes.
    ASSERT_GT(escapedLine.size(), 3 * 1024);
    // A text whose bytes are not UTF-8: read as replacement characters.
    const QByteArray notUtf8 = QByteArray("x\xffxx").repeated(500);
    // Written by hand because the JSON writer does not accept these bytes. The text is 4 bytes
    // repeated 500 times, 2000 in all, and so is over the threshold of 1024 as well.
    const QByteArray notUtf8Line =
        "{\"method\":\"getProxies\",\"data\":\"" + notUtf8 +
        "\",\"id\":" + QByteArray::fromStdString(notUtf8Request["id"].dump()) + "}\n";

    // In parts, across reads; the small reply comes last, in the same write
    // as the end of the large ones.
    const qsizetype third = escapedLine.size() / 3;
    engine.write(escapedLine.first(third));
    engine.flush();
    // A pause with the event loop running, so that this part is read on its own before the next
    // one is written.
    QTest::qWait(20);
    engine.write(escapedLine.sliced(third, third));
    engine.flush();
    QTest::qWait(20);
    // The last part starts at twice the third and so takes in the remainder of the division.
    engine.write(escapedLine.sliced(2 * third) + notUtf8Line + replyLine(smallRequest, "42"));
    engine.flush();
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 3; }, 5000));

    // The small reply needs no worker and could be ready first; its last place shows that it
    // waited for the two large ones.
    EXPECT_EQ(answers, (QStringList{QStringLiteral("escaped=") + QString::fromStdString(escaped),
                                    QStringLiteral("notUtf8=") + QString::fromUtf8(notUtf8),
                                    QStringLiteral("small=42")}));
    EXPECT_TRUE(answers.value(1).contains(QChar::ReplacementCharacter));
}

// A reply of megabytes sent in one write is taken from the socket a buffer's
// worth at a time and gathered a chunk a slice (no slice time at all here),
// and still comes whole, before the reply behind it.
TEST_F(LinkTest, AReplyOfMegabytesInOneWriteIsGatheredOverManyTurnsAndComesWhole) {
    ClashService::Options options;
    options.readSlice = 0us;
    QTcpSocket engine;
    ClashService &link = startWithTestEngine(engine, options);
    QStringList answers;
    std::vector<QCoro::Task<void>> waiting;
    for (const char *name : {"large", "small"})
        waiting.push_back(noteWhenAnswered(link.invoke<QString>(tw::ActionMethod::getProxies),
                                           answers, QString::fromLatin1(name)));
    const Json largeRequest = nextRequest(engine);
    const Json smallRequest = nextRequest(engine);
    std::string large;
    // Grows until the text alone is at least twelve times the socket's read buffer, so a single
    // read cannot hold it.
    for (int i = 0; large.size() < std::size_t(12 * tw::kSocketReadBuffer); ++i)
        large += "{\"id\":\"" + std::to_string(i) + "\",\"upload\":" + std::to_string(i * 7) + "},";
    engine.write(replyLine(largeRequest, large) + replyLine(smallRequest, "42"));
    engine.flush();
    // Up to 10 s, because the large reply takes many turns of the event loop.
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 2; }, 10000));
    EXPECT_EQ(answers, (QStringList{QStringLiteral("large=") + QString::fromStdString(large),
                                    QStringLiteral("small=42")}));
}

TEST_F(LinkTest, ALargeLastReplyIsAnsweredBeforeTheClosedLinksRequestsEnd) {
    ClashService::Options options;
    options.offThreadLineBytes = 1024;
    QTcpSocket engine;
    ClashService &link = startWithTestEngine(engine, options);
    // Short enough that a lost reply shows as an empty string after 3 s and does not hold up the
    // run.
    link.setTimeoutOverride(3s);
    auto request = link.invoke<QString>(tw::ActionMethod::getProxies);
    const Json sent = nextRequest(engine);
    const std::string text(4096, 'p');
    // Without its line feed: read when the engine closes.
    engine.write(replyLine(sent, text).chopped(1));
    // The close can reach the link while the worker is still reading the reply. The open request
    // has to wait for that result and not end with the default.
    engine.disconnectFromHost();
    EXPECT_EQ(tw::test::awaitTask(request), QString::fromStdString(text));
}

} // namespace
