// The helper service's HTTP interface over a real loopback connection, with
// the real engine back end, the fake engine and, for the caller check, the
// fake app.
#include "raw_connection.h"
#include "run_program.h"
#include "test_paths.h"
#include "wait_until.h"

#include "hub/engine_process.h"
#include "hub/engine_slot.h"
#include "hub/http_server.h"
#include "hub/hub.h"
#include "hub/log_ring.h"
#include "hub/service_constants.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#ifndef _WIN32
#include <climits>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace tw::service;
using namespace tw::service::test;

namespace {

std::string startBody(const std::string &path, const std::string &arg) {
    std::string escaped;
    for (char c : path) {
        if (c == '\\' || c == '"')
            escaped += '\\';
        escaped += c;
    }
    return "{\"path\":\"" + escaped + "\",\"arg\":\"" + arg + "\"}";
}

class HelperHttp : public ::testing::Test {
protected:
    void SetUp() override {
        startServer([](const PeerAddress &) { return true; });
    }

    void TearDown() override { stopServer(); }

    // `serving` false: bound, but not taking connections until serve().
    void startServer(CallerCheck check, HttpServerLimits limits = {}, bool serving = true) {
        ring = std::make_shared<LogRing>();
        slot = std::make_shared<EngineSlot>(makeSystemLauncher(), ring);
        HubOptions options;
        options.serviceDir = fakeInstallFolder();
        options.callerCheck = std::move(check);
        options.diagnostic = [this](const std::string &text) {
            std::lock_guard lock(diagnosticsMutex);
            diagnostics.push_back(text);
        };
        hub = std::make_shared<Hub>(options, slot, ring);
        server = std::make_unique<HttpServer>(hub, limits, [this](const std::string &text) {
            std::lock_guard lock(diagnosticsMutex);
            diagnostics.push_back(text);
        });
        const tw::platform::Result<> bound = server->bind(0);
        ASSERT_TRUE(bound) << bound.error();
        hub->setPort(server->port());
        if (serving)
            serve();
    }

    void serve() {
        thread = std::thread([this] { server->serve(); });
        ASSERT_TRUE(waitUntil([this] { return server->running(); }));
    }

    void stopServer() {
        if (slot)
            slot->stopEngine();
        if (server)
            server->stop();
        if (thread.joinable())
            thread.join();
        server.reset();
    }

    httplib::Client client() {
        httplib::Client c(kListenAddress, server->port());
        c.set_read_timeout(20, 0);
        return c;
    }

    bool diagnosed(const std::string &part) {
        std::lock_guard lock(diagnosticsMutex);
        for (const std::string &line : diagnostics)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::mutex diagnosticsMutex;
    std::vector<std::string> diagnostics;
    std::shared_ptr<LogRing> ring;
    std::shared_ptr<EngineSlot> slot;
    std::shared_ptr<Hub> hub;
    std::unique_ptr<HttpServer> server;
    std::thread thread;
};

TEST_F(HelperHttp, PingAnswersAnyMethodWithTheTagAndItsLength) {
    auto c = client();
    std::vector<httplib::Result> results;
    results.push_back(c.Get("/ping"));
    results.push_back(c.Post("/ping", "ignored", "text/plain"));
    results.push_back(c.Put("/ping/x"));
    results.push_back(c.Delete("/ping"));
    results.push_back(c.Patch("/ping"));
    results.push_back(c.Options("/ping"));
    for (auto &r : results) {
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->body, kPingVersionTag);
        EXPECT_EQ(r->get_header_value("Content-Type"), "text/plain; charset=utf-8");
        EXPECT_EQ(r->get_header_value("Content-Length"), "7");
    }
}

TEST_F(HelperHttp, UnknownPathsGet404WithoutContentType) {
    auto c = client();
    for (const char *path : {"/", "/PING", "/nothing/ping", "/ping%2F"}) {
        auto r = c.Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404) << path;
        EXPECT_EQ(r->body, "");
        EXPECT_FALSE(r->has_header("Content-Type")) << path;
        EXPECT_EQ(r->get_header_value("Content-Length"), "0");
    }
    auto withQuery = c.Get("/ping?x=1");
    ASSERT_TRUE(withQuery);
    EXPECT_EQ(withQuery->status, 200);
}

TEST_F(HelperHttp, StartsLogsAndStopsTheEngine) {
    auto c = client();
    auto logs = c.Get("/logs");
    ASSERT_TRUE(logs);
    EXPECT_EQ(logs->status, 200);
    EXPECT_EQ(logs->body, "");
    EXPECT_EQ(logs->get_header_value("Content-Type"), "text/plain");

    auto start = c.Post("/start", startBody(fakeEnginePath(), "7890"), "application/json");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->status, 200);
    EXPECT_EQ(start->body, "");
    EXPECT_EQ(start->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_TRUE(slot->hasEngine());

    ASSERT_TRUE(waitUntil([&] {
        auto r = c.Get("/logs");
        return r && r->body.find("after bad\n") != std::string::npos;
    }));
    auto stop = c.Get("/stop");
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->status, 200);
    EXPECT_EQ(stop->body, "");
    EXPECT_FALSE(slot->hasEngine());
    EXPECT_TRUE(waitUntil([&] {
        auto r = c.Post("/logs");
        return r && r->body.find("last line without feed\n") != std::string::npos;
    }));
    auto first = c.Get("/logs");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->body.rfind("started argc=2 arg=7890\n\n", 0), 0u);
#ifndef _WIN32
    // The server's sockets (this very connection among them) stayed behind.
    EXPECT_NE(first->body.find("\ndescriptors=0\n"), std::string::npos);
#endif
}

// Sends one request as raw text and returns the raw reply (the client library
// would add a content type of its own).
std::string rawExchange(int port, const std::string &text) {
    RawConnection connection(port);
    connection.send(text);
    return connection.readAll();
}

TEST_F(HelperHttp, AStartWithoutContentTypeIsReadAsJson) {
    const std::string body = startBody(fakeEnginePath(), "7890");
    const std::string host = "127.0.0.1:" + std::to_string(server->port());
    std::string reply =
        rawExchange(server->port(), "POST /start HTTP/1.1\r\nHost: " + host +
                                        "\r\nConnection: close\r\nContent-Length: " +
                                        std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply;
    EXPECT_NE(reply.find("Content-Length: 0\r\n"), std::string::npos) << reply;
    EXPECT_TRUE(slot->hasEngine());
}

TEST_F(HelperHttp, OddRequestsAreAnsweredAtOnce) {
    // No answer below may wait for a time-out: the server's are an hour long,
    // the client's limit is the app's 2 s.
    stopServer();
    HttpServerLimits patient;
    patient.headTimeout = patient.bodyTimeout = patient.idleTimeout = std::chrono::hours(1);
    startServer([](const PeerAddress &) { return true; }, patient);
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server->port()) + "\r\n";
    const std::string body = startBody(fakeEnginePath(), "7890");
    const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    struct Case {
        const char *name;
        std::string request;
        bool endSending; // the client half-closes after sending
        std::string replyStart;
        std::string replyPart;
    };
    const Case cases[] = {
        {"chunked body",
         "POST /start HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n5\r\n", false,
         "HTTP/1.1 411 ", "\r\nConnection: close\r\n"},
        {"body without length",
         "POST /start HTTP/1.1\r\n" + host +
             "Content-Type: application/json\r\nConnection: close\r\n\r\n" + body,
         false, "HTTP/1.1 400 ", "Request body deserialize error: the body is empty"},
        {"body shorter than its length",
         "POST /start HTTP/1.1\r\n" + host + length + "\r\n" + body.substr(0, 10), true,
         "HTTP/1.1 400 ", "Request body read error: the connection ended before the whole body"},
        {"absolute target",
         "GET http://127.0.0.1:" + std::to_string(server->port()) +
             "/ping HTTP/1.1\r\nConnection: close\r\n\r\n",
         false, "HTTP/1.1 200 ", std::string("\r\n\r\n") + kPingVersionTag},
        {"absolute target of another host",
         "GET http://evil.test/ping HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", false,
         "HTTP/1.1 403 ", "Forbidden: the Host header must be"},
        {"multipart start body",
         "POST /start HTTP/1.1\r\n" + host +
             "Content-Type: multipart/form-data; boundary=x\r\nContent-Length: 23\r\n\r\n"
             "--x\r\n\r\n{\"path\":1}\r\n--x--",
         false, "HTTP/1.1 415 ", "The request's content-type is not supported"},
        {"head of ping", "HEAD /ping HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", false,
         "HTTP/1.1 200 ", "Content-Length: 7\r\nConnection: close\r\n\r\n"},
        {"other protocol", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", false, "HTTP/1.1 505 ", ""},
        {"unknown expectation",
         "POST /start HTTP/1.1\r\n" + host + length + "Expect: something\r\n\r\n", false,
         "HTTP/1.1 417 ", ""},
        {"head too long",
         "GET /ping HTTP/1.1\r\n" + host + "X: " + std::string(9000, 'x') + "\r\n\r\n", false,
         "HTTP/1.1 431 ", ""},
    };
    for (const Case &c : cases) {
        RawConnection connection(server->port());
        ASSERT_TRUE(connection.connected());
        connection.send(c.request);
        if (c.endSending)
            connection.endSending();
        const std::string reply = connection.readAll();
        EXPECT_EQ(reply.rfind(c.replyStart, 0), 0u) << c.name << ": " << reply;
        EXPECT_NE(reply.find(c.replyPart), std::string::npos) << c.name << ": " << reply;
    }
    EXPECT_FALSE(slot->hasEngine());
}

TEST_F(HelperHttp, ABodyAnnouncedWithExpectContinueIsAskedForAndRead) {
    RawConnection connection(server->port());
    const std::string body = startBody(fakeEnginePath(), "7890");
    connection.send("POST /start HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server->port()) +
                    "\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\nExpect: 100-continue\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(connection.readSome(), "HTTP/1.1 100 Continue\r\n\r\n");
    connection.send(body);
    EXPECT_EQ(connection.readAll().rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_TRUE(slot->hasEngine());
}

TEST_F(HelperHttp, KeptAliveConnectionsServeOneRequestAfterAnother) {
    RawConnection connection(server->port());
    const std::string ping =
        "GET /ping HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server->port()) + "\r\n\r\n";
    // Two at once, then one more on the same connection.
    connection.send(ping + ping);
    std::string replies;
    while (replies.size() < 2 * (std::string("HTTP/1.1 200 OK\r\n").size() + 7))
        replies += connection.readSome();
    std::string third;
    connection.send(ping);
    third = connection.readSome();
    EXPECT_EQ(third.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << third;
    EXPECT_EQ(third.substr(third.size() - 7), kPingVersionTag);
}

// What other local programs may do to the service: hold connections that
// say nothing, send a request's head a byte at a time and never finish it, or
// send requests and never read the replies.
enum class Hostile { idle, slow, nonReading };

const char *hostileName(Hostile kind) {
    switch (kind) {
    case Hostile::idle:
        return "idle";
    case Hostile::slow:
        return "slow";
    case Hostile::nonReading:
        return "non-reading";
    }
    return "";
}

// One reply from a kept-alive connection: its head and the body its
// Content-Length announces; "" when the connection closed first (or at the
// connection's read limit, a safety net).
std::string readOneReply(RawConnection &connection) {
    std::string reply;
    for (;;) {
        const auto headEnd = reply.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const auto field = reply.find("Content-Length: ");
            if (field != std::string::npos && field < headEnd) {
                const std::size_t length = std::stoul(reply.substr(field + 16));
                if (reply.size() >= headEnd + 4 + length)
                    return reply;
            }
        }
        const std::string part = connection.readSome();
        if (part.empty())
            return std::string();
        reply += part;
    }
}

// The app's connections, known to the caller check by the local port each
// binds before it connects; every other connection is another program's.
class AppConnections {
public:
    CallerCheck check() const {
        return [ports = m_ports](const PeerAddress &peer) {
            std::lock_guard lock(ports->mutex);
            return ports->ports.count(peer.remotePort) > 0;
        };
    }
    std::unique_ptr<RawConnection> connect(int port) const {
        return std::make_unique<RawConnection>(port, std::chrono::seconds(20), 0,
                                               [ports = m_ports](int local) {
                                                   std::lock_guard lock(ports->mutex);
                                                   ports->ports.insert(local);
                                               });
    }

private:
    struct Ports {
        std::mutex mutex;
        std::set<int> ports;
    };
    std::shared_ptr<Ports> m_ports = std::make_shared<Ports>();
};

std::string request(int port, const std::string &path, const std::string &fields = {}) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
           fields + "\r\n";
}

bool isPingReply(const std::string &reply) {
    return reply.rfind("HTTP/1.1 200 OK\r\n", 0) == 0 && reply.size() >= 7 &&
           reply.compare(reply.size() - 7, 7, kPingVersionTag) == 0;
}

TEST_F(HelperHttp, TheAppIsAnsweredWhateverOtherLocalProgramsDo) {
    // Nothing gives way by a time-out here: only the limits can close a
    // connection. The defaults, and a small share that every round exceeds
    // several times over, and as many places again.
    HttpServerLimits patient;
    patient.headTimeout = patient.bodyTimeout = patient.idleTimeout = patient.writeTimeout =
        std::chrono::hours(1);
    HttpServerLimits crowded = patient;
    crowded.otherConnections = 16;
    crowded.connections = 32;
    for (const HttpServerLimits &limits : {patient, crowded}) {
        for (const Hostile kind : {Hostile::idle, Hostile::slow, Hostile::nonReading}) {
            SCOPED_TRACE(std::string(hostileName(kind)) + ", other programs' share " +
                         std::to_string(limits.otherConnections));
            stopServer();
            AppConnections apps;
            startServer(apps.check(), limits);
            const int port = server->port();
            // The app keeps its connection alive between calls, as its HTTP
            // client does.
            const auto app = apps.connect(port);
            ASSERT_TRUE(app->connected());
            app->send(request(port, "/ping"));
            ASSERT_TRUE(isPingReply(readOneReply(*app)));

            std::vector<std::unique_ptr<RawConnection>> others;
            int answered = 0;
            const int rounds = 3;
            for (int round = 0; round < rounds; ++round) {
                for (int i = 0; i < 64; ++i) {
                    others.push_back(std::make_unique<RawConnection>(port));
                    if (kind == Hostile::slow)
                        others.back()->send("GET /ping HTTP/1.1\r\nX-Slow: ");
                    if (kind == Hostile::nonReading)
                        others.back()->send(request(port, "/ping") + request(port, "/ping") +
                                            request(port, "/ping"));
                }
                if (kind == Hostile::slow)
                    for (auto &other : others)
                        other->send("a"); // one more byte of a head that never ends
                // Connections are taken in the order they came: once this one
                // is answered, the service has taken every one before it.
                {
                    RawConnection last(port, std::chrono::seconds(20));
                    last.send(request(port, "/ping"));
                    ASSERT_TRUE(isPingReply(readOneReply(last)));
                }
                {
                    // The app's client may open a fresh connection for a call;
                    // the service may take it before its request arrives (on a
                    // busy machine), and another program's connection may come
                    // in between.
                    const auto fresh = apps.connect(port);
                    ASSERT_TRUE(fresh->connected());
                    RawConnection other(port, std::chrono::seconds(20));
                    other.send(request(port, "/ping"));
                    ASSERT_TRUE(isPingReply(readOneReply(other)));
                    fresh->send(request(port, "/ping"));
                    EXPECT_TRUE(isPingReply(readOneReply(*fresh)))
                        << "round " << round << ", fresh connection";
                }
                app->send(request(port, "/ping"));
                const std::string ping = readOneReply(*app);
                app->send(request(port, "/logs"));
                const std::string logs = readOneReply(*app);
                EXPECT_EQ(logs.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << "round " << round;
                if (isPingReply(ping))
                    ++answered;
            }
            EXPECT_EQ(answered, rounds);
        }
    }
}

// Other programs that each ping once, keep the connection and connect again
// as soon as the service closes it, more of them than their share: the
// service keeps closing some, and they keep coming back.
class ReturningCrowd {
public:
    ReturningCrowd(int port, int size) {
        for (int i = 0; i < size; ++i)
            m_threads.emplace_back([this, port] { run(port); });
    }
    // Ends with the service's connections: stop the service first.
    void finish() {
        m_finishing = true;
        for (auto &thread : m_threads)
            thread.join();
        m_threads.clear();
    }
    ~ReturningCrowd() {
        if (!m_threads.empty())
            finish();
    }
    int returns() const { return m_returns; }

private:
    void run(int port) {
        while (!m_finishing) {
            RawConnection connection(port, std::chrono::seconds(20));
            if (!connection.connected())
                continue;
            connection.send(request(port, "/ping"));
            if (isPingReply(readOneReply(connection)))
                connection.closedByService();
            ++m_returns;
        }
    }

    std::atomic<bool> m_finishing{false};
    std::atomic<int> m_returns{0};
    std::vector<std::thread> m_threads;
};

TEST_F(HelperHttp, TheAppKeepsBeingAnsweredWhileOtherProgramsComeBackForTheirPlaces) {
    stopServer();
    HttpServerLimits limits;
    limits.headTimeout = limits.bodyTimeout = limits.idleTimeout = limits.writeTimeout =
        std::chrono::hours(1);
    limits.otherConnections = 16;
    limits.connections = 32;
    AppConnections apps;
    startServer(apps.check(), limits);
    const int port = server->port();
    ReturningCrowd crowd(port, limits.otherConnections + 8);
    const auto turnover = [&] {
        // Between two calls of the app, every one of the crowd comes back once.
        const int seen = crowd.returns();
        return waitUntil([&] { return crowd.returns() >= seen + limits.otherConnections + 8; });
    };
    ASSERT_TRUE(turnover());

    const int calls = 10;
    int keptAlive = 0;
    const auto app = apps.connect(port);
    for (int call = 0; call < calls; ++call) {
        ASSERT_TRUE(turnover());
        app->send(request(port, "/ping"));
        if (isPingReply(readOneReply(*app)))
            ++keptAlive;
    }
    int fresh = 0;
    for (int call = 0; call < calls; ++call) {
        ASSERT_TRUE(turnover());
        const auto once = apps.connect(port);
        once->send(request(port, "/ping"));
        if (isPingReply(readOneReply(*once)))
            ++fresh;
    }
    stopServer();
    crowd.finish();
    EXPECT_EQ(keptAlive, calls) << "on one kept-alive connection";
    EXPECT_EQ(fresh, calls) << "each on a fresh connection";
    EXPECT_TRUE(diagnosed("of other programs to keep them within 16"));
}

TEST_F(HelperHttp, ClientsThatNeverReadTheirRepliesDoNotStarveTheApp) {
#ifdef _WIN32
    // The case relies on unread replies filling small loopback buffers; under
    // wine, where the Windows build is tested here, they do not fill as they
    // do on Linux, so the Linux run covers the rule until a real Windows run.
    GTEST_SKIP() << "needs loopback buffers that fill as on Linux";
#endif
    stopServer();
    // Only the write deadline could free a place, and it is far away here.
    HttpServerLimits patient;
    patient.headTimeout = patient.bodyTimeout = patient.idleTimeout = std::chrono::hours(1);
    patient.writeTimeout = std::chrono::hours(1);
    // A small share keeps the test short; the rule is the same.
    patient.otherConnections = 4;
    patient.connections = 8;
    AppConnections apps;
    startServer(apps.check(), patient);
    const std::string ping = request(server->port(), "/ping");
    // As many connections as other programs may hold pipeline pings and never
    // read a reply, until the service stops taking their requests (or one
    // send waits in vain: on a busy machine the service may still be working
    // through them, which changes nothing here).
    std::vector<std::unique_ptr<RawConnection>> greedy;
    for (int i = 0; i < patient.otherConnections; ++i) {
        greedy.push_back(
            std::make_unique<RawConnection>(server->port(), std::chrono::seconds(2), 4096));
        ASSERT_TRUE(greedy.back()->connected());
        greedy.back()->sendUnread(ping, 64 << 20, std::chrono::milliseconds(200));
    }
    // The app's calls, each on a fresh connection; while it is open another
    // such client comes, over the share, and one of them must go.
    for (int call = 0; call < 2; ++call) {
        // What is checked is that the app is answered at all; its read limit
        // is a safety net, wide enough for a sanitizer build on a busy machine
        // while the greedy clients' pings are still being worked through.
        const auto app = apps.connect(server->port());
        ASSERT_TRUE(app->connected());
        greedy.push_back(
            std::make_unique<RawConnection>(server->port(), std::chrono::seconds(2), 4096));
        greedy.back()->sendUnread(ping, 64 << 20, std::chrono::milliseconds(200));
        app->send(ping);
        const std::string reply = readOneReply(*app);
        EXPECT_TRUE(isPingReply(reply)) << "call " << call << ": " << reply;
    }
    EXPECT_TRUE(
        waitUntil([&] { return diagnosed("sent requests without waiting for the replies"); }));
}

TEST_F(HelperHttp, ConnectionsSendingAheadCountAsOtherProgramsBeforeTheCheckAnswers) {
    stopServer();
    // The check holds every request until released, so each connection below
    // has a request in progress when the app comes, and no caller is known.
    // The workers still check the pipelined second requests after the body
    // has ended, until the fixture stops the server: the check owns what it
    // reads.
    const auto release = std::make_shared<std::atomic<bool>>(false);
    const auto checking = std::make_shared<std::atomic<int>>(0);
    HttpServerLimits patient;
    patient.headTimeout = patient.bodyTimeout = patient.idleTimeout = patient.writeTimeout =
        std::chrono::hours(1);
    patient.otherConnections = 4;
    patient.connections = 8;
    patient.workers = patient.otherConnections;
    startServer(
        [release, checking](const PeerAddress &) {
            ++*checking;
            while (!*release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return false; // another program
        },
        patient);
    const int port = server->port();
    std::vector<std::unique_ptr<RawConnection>> others;
    const auto sendAhead = [&] {
        others.push_back(std::make_unique<RawConnection>(port));
        // The second request goes out before the first is answered.
        others.back()->send(request(port, "/logs") + request(port, "/logs"));
    };
    for (int i = 0; i < patient.otherConnections; ++i)
        sendAhead();
    const bool allHeld = waitUntil([&] { return *checking == patient.otherConnections; });
    std::string reply;
    bool oneWent = false;
    if (allHeld) {
        RawConnection app(port, std::chrono::seconds(20));
        app.send(request(port, "/ping"));
        reply = readOneReply(app);
        // One more over the share: one of them goes, though no check has
        // answered yet.
        sendAhead();
        oneWent =
            waitUntil([&] { return diagnosed("sent requests without waiting for the replies"); });
    }
    *release = true; // before any assertion ends the test: the workers wait on it
    ASSERT_TRUE(allHeld);
    EXPECT_TRUE(isPingReply(reply)) << reply;
    EXPECT_TRUE(oneWent);
}

// Whose requests the service took in which order, as its diagnostics show
// them: each refused request is reported when it is taken.
TEST_F(HelperHttp, AClientThatSendsManyRequestsAtOnceIsServedOneARoundBesideOthers) {
    stopServer();
    startServer([](const PeerAddress &) { return true; }, {}, false);
    const int port = server->port();
    // Before the service takes any connection, four clients queue 300
    // requests each, and the app, connected after them, one.
    const int clients = 4;
    std::vector<std::unique_ptr<RawConnection>> greedy;
    std::string batch;
    for (int i = 0; i < 300; ++i)
        batch += request(port, "/ping", "Origin: http://page.test\r\n");
    for (int i = 0; i < clients; ++i) {
        greedy.push_back(std::make_unique<RawConnection>(port));
        greedy.back()->send(batch);
    }
    RawConnection app(port, std::chrono::seconds(20));
    app.send("GET /ping HTTP/1.1\r\nHost: app.test\r\n\r\n");
    serve();
    EXPECT_EQ(readOneReply(app).rfind("HTTP/1.1 403 ", 0), 0u);

    std::vector<std::string> lines;
    {
        std::lock_guard lock(diagnosticsMutex);
        lines = diagnostics;
    }
    const auto appLine = std::find_if(lines.begin(), lines.end(), [](const std::string &line) {
        return line.find("another host: app.test") != std::string::npos;
    });
    ASSERT_NE(appLine, lines.end());
    const auto before = std::count_if(lines.begin(), appLine, [](const std::string &line) {
        return line.find("Origin") != std::string::npos;
    });
    // A couple a round each, not all 1200 first.
    EXPECT_LE(before, 4 * clients);
}

TEST_F(HelperHttp, ConnectionsThatSayNothingOrTooLittleAreClosed) {
    stopServer();
    HttpServerLimits brief;
    brief.headTimeout = brief.idleTimeout = std::chrono::milliseconds(50);
    startServer([](const PeerAddress &) { return true; }, brief);
    RawConnection idle(server->port(), std::chrono::seconds(20));
    RawConnection slow(server->port(), std::chrono::seconds(20));
    slow.send("GET /ping HTTP/1.1\r\nHo");
    EXPECT_TRUE(idle.closedByService());
    EXPECT_EQ(slow.readAll().rfind("HTTP/1.1 408 ", 0), 0u);
    EXPECT_TRUE(diagnosed("did not arrive in time"));
}

TEST_F(HelperHttp, RefusalsLeaveTheRunningEngineAlone) {
    auto c = client();
    ASSERT_EQ(c.Post("/start", startBody(fakeEnginePath(), "7890"), "application/json")->body, "");
    auto wrongType = c.Post("/start", startBody(fakeEnginePath(), "1"), "text/plain");
    ASSERT_TRUE(wrongType);
    EXPECT_EQ(wrongType->status, 415);
    EXPECT_EQ(wrongType->body, "The request's content-type is not supported");
    auto badBody = c.Post("/start", "{\"path\":1}", "application/json");
    ASSERT_TRUE(badBody);
    EXPECT_EQ(badBody->status, 400);
    EXPECT_EQ(badBody->body.rfind("Request body deserialize error: ", 0), 0u);
    auto other = c.Post("/start", startBody(joinPath(fakeInstallFolder(), kAppFileName), "1"),
                        "application/json");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200);
    EXPECT_NE(other->body, "");
    EXPECT_TRUE(slot->hasEngine());
    EXPECT_TRUE(
        waitUntil([&] { return c.Get("/logs")->body.find("after bad") != std::string::npos; }));
}

TEST_F(HelperHttp, RefusesLargeBodiesWebPagesAndForeignHosts) {
    auto c = client();
    auto large = c.Post("/start", std::string(kMaxBodyBytes + 1, ' '), "application/json");
    ASSERT_TRUE(large);
    EXPECT_EQ(large->status, 413);
    // Refused from the announced length alone, before any body byte is read.
    const std::string huge =
        rawExchange(server->port(),
                    "POST /start HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server->port()) +
                        "\r\nContent-Length: 314572800\r\n\r\n");
    EXPECT_EQ(huge.rfind("HTTP/1.1 413 ", 0), 0u) << huge;

    auto fromPage = c.Get("/ping", {{"Origin", "http://example.test"}});
    ASSERT_TRUE(fromPage);
    EXPECT_EQ(fromPage->status, 403);

    auto rebound = c.Get("/ping", {{"Host", "attacker.test:" + std::to_string(server->port())}});
    ASSERT_TRUE(rebound);
    EXPECT_EQ(rebound->status, 403);

    auto fine = c.Get("/ping");
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->status, 200);
}

TEST_F(HelperHttp, ServesRequestsWhileAnotherHandlerBlocks) {
    stopServer();
    std::atomic<bool> release{false};
    startServer([&](const PeerAddress &) {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    });
    std::thread blocked([&] { client().Get("/logs"); });
    auto ping = client().Get("/ping");
    release = true;
    blocked.join();
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->status, 200);
}

TEST_F(HelperHttp, ListensOnTheIpv4LoopbackOnly) {
    httplib::Client v6("::1", server->port());
    v6.set_connection_timeout(2, 0);
    auto r = v6.Get("/ping");
    EXPECT_FALSE(r);
}

TEST_F(HelperHttp, ABusyPortIsReportedWithTheSystemsText) {
    HttpServer second(hub);
    const tw::platform::Result<> bound = second.bind(server->port());
    EXPECT_FALSE(bound);
    EXPECT_NE(bound.error().find("(os error "), std::string::npos) << bound.error();
}

TEST_F(HelperHttp, TheTcpTableNamesTheCallersExecutable) {
    stopServer();
    std::mutex mutex;
    std::string seen;
    startServer([&](const PeerAddress &peer) {
        std::lock_guard lock(mutex);
        seen = callerExecutable(peer);
        return false;
    });
    auto r = client().Get("/logs");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403);
    std::lock_guard lock(mutex);
    std::string self = ownExecutableFolder();
    EXPECT_EQ(seen.rfind(self, 0), 0u) << seen;
    EXPECT_NE(seen.find("service_http_test"), std::string::npos) << seen;
}

TEST_F(HelperHttp, TheRealCallerCheckRefusesAnythingButTheApp) {
    stopServer();
    startServer(makeSystemCallerCheck(fakeAppPath()));
    auto c = client();
    ASSERT_EQ(c.Get("/ping")->status, 200);
    auto start = c.Post("/start", startBody(fakeEnginePath(), "7890"), "application/json");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->status, 403);
    EXPECT_EQ(c.Post("/stop")->status, 403);
    EXPECT_EQ(c.Get("/logs")->status, 403);
    EXPECT_FALSE(slot->hasEngine());
}

TEST_F(HelperHttp, TheRealCallerCheckLetsTheAppIn) {
    stopServer();
    startServer(makeSystemCallerCheck(fakeAppPath()));
    ring->appendLine("visible to the app");
    const std::string command =
        "\"" + fakeAppPath() + "\" " + std::to_string(server->port()) + " /logs";
    EXPECT_EQ(runAndRead(command), "200\nvisible to the app\n");
}

#ifndef _WIN32

// The borrowing attack on the caller check: a process connects, forks, and
// one half turns into the app through an exec while it keeps the socket; the
// other half sends `request` (and, when `readReply`, gives back what the
// service answered). The app half is ended before this returns.
std::string borrowAndSend(int port, const std::string &request, bool readReply) {
    const std::string app = fakeAppPath();
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "pipe failed";
    const pid_t appHalf = ::fork();
    if (appHalf == 0) {
        const int sock = ::socket(AF_INET, SOCK_STREAM, 0); // kept across exec
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
            ::_exit(3);
        if (::fork() == 0) {
            // The sender: waits until the other half runs the app.
            char exeLink[64];
            std::snprintf(exeLink, sizeof exeLink, "/proc/%d/exe", int(::getppid()));
            char target[PATH_MAX];
            for (int i = 0; i < 5000; ++i) {
                const ssize_t n = ::readlink(exeLink, target, sizeof target - 1);
                if (n > 0 && std::string_view(target, size_t(n)) == app)
                    break;
                ::usleep(1000);
            }
            ::write(sock, request.data(), request.size());
            if (readReply) {
                char buffer[512];
                ssize_t n;
                while ((n = ::read(sock, buffer, sizeof buffer)) > 0)
                    ::write(pipeFds[1], buffer, size_t(n));
            }
            ::_exit(0);
        }
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execl(app.c_str(), app.c_str(), "--hold", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string reply;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        reply.append(buffer, size_t(n));
    ::close(pipeFds[0]);
    return reply + "|" + std::to_string(appHalf);
}

void endProcess(const std::string &borrowed) {
    const pid_t pid = std::atoi(borrowed.substr(borrowed.rfind('|') + 1).c_str());
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

TEST_F(HelperHttp, ASocketHandedToTheAppThroughAnExecDoesNotPass) {
    stopServer();
    startServer(makeSystemCallerCheck(fakeAppPath()));
    auto c = client();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server->port()) + "\r\n";

    // The half that sends keeps its copy and reads the answer.
    const std::string logs = borrowAndSend(
        server->port(), "GET /logs HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", true);
    endProcess(logs);
    EXPECT_EQ(logs.rfind("HTTP/1.1 403 ", 0), 0u) << logs;

    // The half that sends leaves at once: only the app half holds the socket
    // when the service looks, but it did not make the connection.
    ASSERT_EQ(
        runAndRead("\"" + fakeAppPath() + "\" " + std::to_string(server->port()) + " /start 7890"),
        "200\n");
    ASSERT_TRUE(slot->hasEngine());
    const std::string stop = borrowAndSend(
        server->port(),
        "POST /stop HTTP/1.1\r\n" + host + "Content-Length: 0\r\nConnection: close\r\n\r\n", false);
    EXPECT_TRUE(waitUntil([&] { return diagnosed("refused /stop") || !slot->hasEngine(); }));
    endProcess(stop);
    EXPECT_TRUE(diagnosed("refused /stop"));
    EXPECT_TRUE(slot->hasEngine());
}

#endif

} // namespace
