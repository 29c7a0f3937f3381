// The helper service's client and the download client against a loopback server.
#include "base/process_wide.h"
#include "system/http_settings.h"
#include "system/request.h"

#include "endless_server.h"
#include "loopback_server.h"
#include "system_fakes.h"

#include <gtest/gtest.h>

#include <atomic>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxyQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace tw;
using namespace std::chrono_literals;
using tw::test::EndlessServer;
using tw::test::kHeldSlack;
using tw::test::LogCapture;
using tw::test::LoopbackServer;

namespace {

// A cap for downloads whose size does not matter to the test.
constexpr qint64 kAnyCap = 1024 * 1024;

// The handler copies status, body and delay, so callers may pass temporaries, but it holds the
// server by reference. A request is recorded before the delay, so it counts as seen even when the
// client gives up while the handler still sleeps.
void pingAnswers(LoopbackServer &s, int status, std::string body,
                 std::chrono::milliseconds delay = 0ms) {
    s.server.Get("/ping",
                 [&s, status, body, delay](const httplib::Request &req, httplib::Response &res) {
                     s.record(req);
                     std::this_thread::sleep_for(delay);
                     res.status = status;
                     res.set_content(body, "text/plain; charset=utf-8");
                 });
}

// Reads the port at the moment of the call, so the server has to be started first; every test here
// calls s.start() before this.
void helperOn(Request &r, const LoopbackServer &s) {
    r.setHelperEndpoint(QStringLiteral("127.0.0.1"), static_cast<quint16>(s.port));
}

} // namespace

// True needs both a 200 and a body equal to the version tag. Another tag or an empty 204 is a
// plain "no" without a log line; only the 500 is logged as an error. Each case gets its own server
// and Request, so the count of one request belongs to that case alone.
TEST(HelperClient, PingComparesTheVersionTag) {
    struct Case {
        int status;
        std::string body;
        bool expected;
        bool logged;
    };
    const Case cases[] = {
        {200, Request::kHelperVersionTag, true, false},
        {200, "1234567", false, false}, // a helper service of another release
        {204, "", false, false},
        {500, "boom", false, true},
    };
    for (const auto &c : cases) {
        LoopbackServer s;
        pingAnswers(s, c.status, c.body);
        s.start();
        Request r;
        helperOn(r, s);
        LogCapture log;
        EXPECT_EQ(tw::test::runTask(r.pingHelper()), c.expected) << c.status << " " << c.body;
        EXPECT_EQ(log.contains(QStringLiteral("[Client] pingHelper error: ")), c.logged)
            << c.status;
        const auto seen = s.requests();
        // ASSERT, because the lines below index the first entry and would read past the end of an
        // empty list.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, "GET");
        EXPECT_EQ(seen[0].accept, "text/plain");
        EXPECT_EQ(QString::fromStdString(seen[0].userAgent), helperClientUa());
    }
}

// A service that isn't there is an ordinary outcome for the caller: the failed connection ends in
// false and exactly one log line, not in an exception.
TEST(HelperClient, NoServiceGivesFalseAndALogLine) {
    Request r;
    r.setHelperEndpoint(QStringLiteral("127.0.0.1"),
                        static_cast<quint16>(LoopbackServer::unusedPort()));
    LogCapture log;
    EXPECT_FALSE(tw::test::runTask(r.pingHelper()));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("[Client] pingHelper error: ")))
        << log.lines[0].toStdString();
    // The full wording of a refused connection comes from below the client, so only the one word
    // is matched, in any letter case.
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("refused"), Qt::CaseInsensitive))
        << log.lines[0].toStdString();
}

// The late answer carries the right tag with status 200, so waiting for it would give true. False
// can therefore come only from the time limit.
TEST(HelperClient, SlowServiceIsCutAtTheTimeLimit) {
    LoopbackServer s;
    pingAnswers(s, 200, Request::kHelperVersionTag, 600ms);
    s.start();
    Request r;
    helperOn(r, s);
    r.setHelperTimeout(100ms);
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(tw::test::runTask(r.pingHelper()));
    // The bound lies between the 100 ms limit and the 600 ms answer: it leaves 400 ms for a slow
    // machine, yet fails if the call waited for the server.
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_TRUE(log.contains(QStringLiteral("pingHelper error: timed out after 100 ms")));
}

// Covers how an answer to /start is read: 200 with an empty body is success, 200 with text is a
// refusal that isn't logged, and another status is a logged error. The handler reads the answer
// and status by reference, so the test changes them between calls, while no request is under way.
TEST(HelperClient, StartSendsPathAndArgument) {
    LoopbackServer s;
    std::string answer;
    int status = 200;
    s.server.Post("/start", [&](const httplib::Request &req, httplib::Response &res) {
        s.record(req);
        res.status = status;
        // With an empty answer the response gets no body at all, which is the form the client
        // takes as success.
        if (!answer.empty())
            res.set_content(answer, "text/plain");
    });
    s.start();
    Request r;
    helperOn(r, s);
    // startCoreByHelper receives only the argument; the path it sends comes from this provider.
    r.setCorePathProvider([] { return QStringLiteral(R"(C:\Tidewell\TidewellCore.exe)"); });
    LogCapture log;

    EXPECT_TRUE(tw::test::runTask(r.startCoreByHelper(QStringLiteral("51234"))));
    auto seen = s.requests();
    ASSERT_EQ(seen.size(), 1u);
    // The exact text is compared, so the order of the keys counts, and 51234 must stay a JSON
    // string. Each single backslash of the provider's path is doubled by JSON escaping:
    // C:\Tidewell becomes C:\\Tidewell on the wire.
    EXPECT_EQ(seen[0].body, R"({"path":"C:\\Tidewell\\TidewellCore.exe","arg":"51234"})");
    EXPECT_EQ(seen[0].contentType, "application/json");

    // What the engine transport asks names the path itself.
    EXPECT_TRUE(
        tw::test::runTask(r.start(QStringLiteral("/opt/tw/TidewellCore"), QStringLiteral("7"))));
    EXPECT_EQ(s.requests().at(1).body, R"({"path":"/opt/tw/TidewellCore","arg":"7"})");

    // The status is still 200 here; the text in the body alone turns the result into false.
    answer = "The system cannot find the file specified.";
    EXPECT_FALSE(tw::test::runTask(r.startCoreByHelper(QStringLiteral("51234"))));
    EXPECT_TRUE(log.lines.isEmpty()); // a refusal, not an error

    // Emptied so that the status is the only thing wrong with the next answer.
    answer.clear();
    status = 415;
    EXPECT_FALSE(tw::test::runTask(r.startCoreByHelper(QStringLiteral("51234"))));
    EXPECT_TRUE(log.contains(QStringLiteral("[Client] startCoreByHelper error: HTTP status 415")));
}

TEST(HelperClient, EngineTransportPingGoesThroughTheSystemCheck) {
    // Without Windows operations System.checkIsAdmin is the app's ping.
    LoopbackServer s;
    pingAnswers(s, 200, Request::kHelperVersionTag);
    s.start();
    Request &app = request();
    helperOn(app, s);
    EXPECT_TRUE(tw::test::runTask(app.ping()));
    EXPECT_EQ(s.requests().size(), 1u);
    // request() hands out the instance the whole process shares, so the endpoint set above would
    // outlast this test and point later users at a closed server. The checks before this line are
    // EXPECTs, which don't return early; an ASSERT there could skip the reset.
    app.setHelperEndpoint(QStringLiteral("127.0.0.1"), Request::kHelperPort);
}

// Unlike ping and start, a failed stop leaves no log line, whether the service answers 500 or
// can't be reached. The result is still false, so the caller can tell.
TEST(HelperClient, StopIsQuietOnFailure) {
    LoopbackServer s;
    int status = 200;
    s.server.Post("/stop", [&](const httplib::Request &req, httplib::Response &res) {
        s.record(req);
        res.status = status;
    });
    s.start();
    Request r;
    helperOn(r, s);
    LogCapture log;
    EXPECT_TRUE(tw::test::runTask(r.stopCoreByHelper()));
    status = 500;
    EXPECT_FALSE(tw::test::runTask(r.stopCoreByHelper()));
    EXPECT_EQ(s.requests().at(0).body, "");
    // From here on nothing listens on the port, which turns the third call into a connection
    // failure instead of a bad status.
    s.stop();
    EXPECT_FALSE(tw::test::runTask(r.stopCoreByHelper()));
    EXPECT_TRUE(log.lines.isEmpty());
}

namespace {

// Sends every request of the process to a proxy where nothing listens.
class DeadProxyFactory : public QNetworkProxyFactory {
public:
    // The list holds one entry and no direct connection to fall back on, so a request that
    // consults this factory can only fail. That makes a successful helper call proof that the
    // factory was bypassed.
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &) override {
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                              static_cast<quint16>(LoopbackServer::unusedPort()))};
    }
};

} // namespace

TEST(HelperClient, CallsThatOverlapShareAManagerThatIsMadeAgainForTheNext) {
    // The manager lives only while a call is under way; the first call to
    // end must not take it from one still waiting, and each manager made
    // again keeps the helper off the process-wide proxy.
    LoopbackServer s;
    pingAnswers(s, 200, Request::kHelperVersionTag);
    s.server.Post("/stop", [&](const httplib::Request &req, httplib::Response &res) {
        s.record(req);
        res.status = 200;
    });
    s.start();
    // Qt takes ownership of the factory, hence the bare new. It is in place before the Request
    // makes its first call, so no manager is created without it.
    QNetworkProxyFactory::setApplicationProxyFactory(new DeadProxyFactory);
    Request r;
    helperOn(r, s);
    LogCapture log;
    // Both are under way before either ends (a task runs to its first wait).
    QCoro::Task<bool> ping = r.pingHelper();
    QCoro::Task<bool> stop = r.stopCoreByHelper();
    EXPECT_TRUE(tw::test::runTask(std::move(stop)));
    EXPECT_TRUE(tw::test::runTask(std::move(ping)));
    // Nothing else is under way in these rounds, so each ping starts without a manager left by
    // another call and has to reach the server past the dead proxy again.
    for (int round = 0; round < 2; ++round)
        EXPECT_TRUE(tw::test::runTask(r.pingHelper())) << round;
    // Four requests: the overlapping ping and stop, then one ping in each of the two rounds. A
    // call that was dropped or sent twice would change the number.
    EXPECT_EQ(s.requests().size(), 4u);
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(u'\n').toStdString();
    // Takes the factory away again; otherwise later tests in this process would have their
    // downloads sent to the dead proxy.
    QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
}

// The user agent is asked for at each download and not remembered: the variable behind the
// provider changes between two calls on the same Request, and the second request must carry the
// new text.
TEST(Download, CarriesTheCurrentUserAgentAndHeaders) {
    LoopbackServer s;
    s.server.Get("/sub", [&](const httplib::Request &req, httplib::Response &res) {
        s.record(req);
        res.set_header("subscription-userinfo", "upload=1; download=2");
        // Set-Cookie may properly occur more than once in an answer. The repetition must not fail
        // the download, since only a lookup of a repeated header by name is an error.
        res.set_header("Set-Cookie", "a=1");
        res.set_header("Set-Cookie", "b=2");
        res.set_content("proxies: []\n", "text/yaml");
    });
    s.start();
    Request r;
    QString ua = QStringLiteral("first/1");
    r.setUserAgentProvider([&] { return ua; });
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/sub?token=t").arg(s.port));
    HttpResponse response = tw::test::runTask(r.getFileResponseForUrl(url, kAnyCap));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, QByteArray("proxies: []\n"));
    // The server sent this name in lower case; the lookup ignores case. A header that wasn't sent
    // gives nullopt, as the next check shows, and doesn't throw.
    EXPECT_EQ(response.header("Subscription-Userinfo"), QStringLiteral("upload=1; download=2"));
    EXPECT_EQ(response.header("content-disposition"), std::nullopt);
    ua = QStringLiteral("second/2");
    tw::test::runTask(r.getFileResponseForUrl(url, kAnyCap));
    const auto seen = s.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].userAgent, "first/1");
    EXPECT_EQ(seen[1].userAgent, "second/2");
}

// The response is filled by hand, so both entries reach header() separately. Their names differ
// only in case and must still count as one header given twice, because picking either file name
// would be arbitrary.
TEST(Download, RepeatedHeaderIsAnErrorNamingIt) {
    HttpResponse response;
    response.headers = {{"content-disposition", "attachment; filename=a.yaml"},
                        {"Content-Disposition", "attachment; filename=b.yaml"}};
    try {
        response.header("content-disposition");
        // Reached only if the lookup above returned; without it a missing exception would let the
        // test pass.
        FAIL() << "no error";
    } catch (const SystemError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("content-disposition")));
    }
}

TEST(Download, RepeatedHeaderLinesFromTheServerAreAnError) {
    // The network layer joins repeated header lines with ", "; the two headers
    // a profile download reads still fail when the server sent them twice,
    // and a comma that belongs to one value does not.
    LoopbackServer s;
    // set_header adds to what is there instead of replacing it, so two lines go out. The client
    // sees them as one text with "expire=4, upload=5" in the middle, and must still notice that
    // there were two.
    s.server.Get("/twice-quota", [](const httplib::Request &, httplib::Response &res) {
        res.set_header("subscription-userinfo", "upload=1; download=2; total=3; expire=4");
        res.set_header("subscription-userinfo", "upload=5; download=6; total=7; expire=8");
        res.set_content("a: 1\n", "text/yaml");
    });
    s.server.Get("/twice-name", [](const httplib::Request &, httplib::Response &res) {
        res.set_header("Content-Disposition", "attachment; filename=a.yaml");
        res.set_header("Content-Disposition", "attachment; filename=b.yaml");
        res.set_content("a: 1\n", "text/yaml");
    });
    s.server.Get("/commas", [](const httplib::Request &, httplib::Response &res) {
        // Both values of this answer contain the same ", " that joining would insert, so a check
        // that merely searched for that text would wrongly reject them.
        res.set_header("Content-Disposition", "attachment; filename=\"a, b.yaml\"");
        res.set_header("subscription-userinfo", "upload=1, download=2");
        res.set_content("a: 1\n", "text/yaml");
    });
    s.start();
    Request r;
    const auto fetch = [&](const char *path) {
        return tw::test::runTask(r.getFileResponseForUrl(
            QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(s.port).arg(QLatin1String(path))),
            kAnyCap));
    };
    // Turns a lookup into text that can be compared: the error's message, or an empty string when
    // nothing was thrown. A header that is absent also gives the empty string.
    const auto headerError = [](const HttpResponse &response, const char *name) -> QString {
        try {
            response.header(name);
            return {};
        } catch (const SystemError &e) {
            return e.message();
        }
    };
    const HttpResponse quota = fetch("/twice-quota");
    EXPECT_TRUE(headerError(quota, "subscription-userinfo")
                    .contains(QStringLiteral("subscription-userinfo")));
    const HttpResponse name = fetch("/twice-name");
    EXPECT_TRUE(
        headerError(name, "content-disposition").contains(QStringLiteral("content-disposition")));
    // This answer has no quota header at all. Asking for it must not trip over the other header,
    // which is the repeated one.
    EXPECT_EQ(headerError(name, "subscription-userinfo"), QString());

    const HttpResponse commas = fetch("/commas");
    EXPECT_EQ(commas.header("content-disposition"),
              QStringLiteral("attachment; filename=\"a, b.yaml\""));
    EXPECT_EQ(commas.header("subscription-userinfo"), QStringLiteral("upload=1, download=2"));
}

TEST(Download, OnlyHttpAndHttpsAreFetched) {
    Request r;
    // The last entry has an accepted scheme but no host, so checking the scheme alone would not be
    // enough. All five have to end as a SystemError and not as some other exception.
    for (const char *url :
         {"file:///etc/passwd", "ftp://example.com/x", "javascript:alert(1)", "", "http://"}) {
        EXPECT_THROW(
            tw::test::runTask(r.getFileResponseForUrl(QUrl(QString::fromLatin1(url)), kAnyCap)),
            SystemError)
            << url;
    }
}

TEST(Download, AnAnswerPastTheCapIsCutOffWhetherAnnouncedOrNot) {
    constexpr qint64 kCap = 1024 * 1024;
    // The chunked answer announces no length and never ends: only the cap
    // can end it (the whole-answer limit would give the other text).
    LoopbackServer s;
    // One byte over the cap, 1048577 against 1048576, with its length announced. Together with
    // /exact, which is allowed through, this pins the limit as inclusive.
    s.server.Get("/announced", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(std::string(size_t(kCap) + 1, 'x'), "application/octet-stream");
    });
    s.server.Get("/exact", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(std::string(size_t(kCap), 'x'), "application/octet-stream");
    });
    s.server.Get("/endless", [](const httplib::Request &, httplib::Response &res) {
        res.set_chunked_content_provider("application/octet-stream",
                                         [](size_t, httplib::DataSink &sink) {
                                             const std::string block(64 * 1024, 'x');
                                             // The result of write is passed on, so the provider
                                             // stops once the client has hung up. Sixteen of these
                                             // 64 KiB blocks make exactly 1 MiB; the seventeenth
                                             // passes the cap.
                                             return sink.write(block.data(), block.size());
                                         });
    });
    s.start();
    Request r;
    // Gives the body's size as text on success and the error's message on failure, so that either
    // outcome can be compared with one string and a wrong outcome shows up in the test's output.
    const auto fetch = [&](const char *path, qint64 cap) -> QString {
        try {
            const HttpResponse answer = tw::test::runTask(r.getFileResponseForUrl(
                QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(s.port).arg(QLatin1String(path))),
                cap));
            return QString::number(answer.body.size());
        } catch (const SystemError &e) {
            return e.message();
        }
    };
    LogCapture log;
    EXPECT_EQ(fetch("/announced", kCap), answerTooLargeText());
    EXPECT_EQ(fetch("/exact", kCap), QString::number(kCap));
    EXPECT_EQ(fetch("/endless", kCap), answerTooLargeText());
    // Asked after all three downloads, so it covers the refused ones too: stopping at the cap must
    // happen before the excess is kept, not after the body was collected.
    EXPECT_LE(r.largestHeldAnswer(), kCap);
    EXPECT_TRUE(log.contains(QStringLiteral("/endless ended: larger than 1 MiB")));
    // There is no download without a cap.
    EXPECT_EQ(fetch("/announced", 0), QStringLiteral("A download needs a size cap"));
    s.stop();
}

TEST(Download, ErrorsReachTheCaller) {
    LoopbackServer s;
    s.server.Get("/missing",
                 [](const httplib::Request &, httplib::Response &res) { res.status = 404; });
    // Sleeps before anything of the answer is sent, so the client runs into the limit for getting
    // an answer at all. /stall below sends its start at once and then falls silent, which must be
    // reported as the other kind of timeout.
    s.server.Get("/slow", [](const httplib::Request &, httplib::Response &res) {
        std::this_thread::sleep_for(500ms);
        res.set_content("late", "text/plain");
    });
    s.server.Get("/stall", [](const httplib::Request &, httplib::Response &res) {
        res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink &sink) {
            // The offset is what has been sent so far: 0 on the first call, 4 after "part". The
            // second call then pauses and closes the body, so the handler always comes to an end.
            if (offset == 0) {
                sink.write("part", 4);
                return true;
            }
            std::this_thread::sleep_for(500ms);
            sink.done();
            return true;
        });
    });
    s.start();
    Request r;
    // Both limits lie well under the 500 ms pauses of /slow and /stall, so neither answer can be
    // completed in time.
    r.setDownloadTimeouts(150ms, 150ms);
    const auto fetch = [&](const char *path) -> QString {
        try {
            tw::test::runTask(r.getFileResponseForUrl(
                QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(s.port).arg(QLatin1String(path))),
                kAnyCap));
            return QStringLiteral("ok");
        } catch (const SystemError &e) {
            return e.message();
        }
    };
    EXPECT_EQ(fetch("/missing"), QStringLiteral("HTTP status 404"));
    const QString slow = fetch("/slow");
    EXPECT_TRUE(slow.startsWith(QStringLiteral("send timeout"))) << slow.toStdString();
    EXPECT_TRUE(fetch("/stall").startsWith(QStringLiteral("receive timeout")));
    s.stop();
    // A server that is gone must raise a SystemError as well; another exception type would escape
    // from fetch. The text depends on the system, so the test asks only that it wasn't a success.
    EXPECT_NE(fetch("/missing"), QStringLiteral("ok"));
}

// The source reads the manifest and the failing flag by reference, so one Request serves all the
// cases and each check sees what was set just before it. An offer is the manifest itself; no offer
// is an empty optional.
TEST(UpdateCheck, OffersOnlyNewerVersions) {
    Request r;
    r.setAppVersionProvider([] { return QStringLiteral("1.2.3"); });
    std::optional<Json> manifest;
    bool failing = false;
    r.setUpdateSource([&]() -> QCoro::Task<std::optional<Json>> {
        // The exception is raised inside the coroutine, so it surfaces where the task is awaited,
        // as a failed network call would.
        if (failing)
            throw std::runtime_error("offline");
        co_return std::optional<Json>(manifest);
    });
    // A null pointer stands for a source that has no manifest to give, which is different from a
    // manifest without a version.
    const auto check = [&](const char *json) {
        manifest = json ? std::optional<Json>(Json::parse(json)) : std::nullopt;
        return tw::test::runTask(r.checkForUpdate());
    };
    // The leading v is dropped before comparing, so 1.2.4 is measured against 1.2.3. The manifest
    // has no body, and the offer gets the default text checked below.
    const auto offer = check(R"({"version":"v1.2.4","download_url":"https://x/y.exe"})");
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ((*offer)["body"], "新版本发布");
    EXPECT_EQ((*offer)["download_url"], "https://x/y.exe");
    EXPECT_FALSE(check(R"({"version":"1.2.3"})"));
    // Spaces and v must both be dropped to read 1.2.2, which is older. Left in, the text could not
    // be compared and would be offered, as "next" is further down.
    EXPECT_FALSE(check(R"({"version":" v1.2.2 "})"));
    EXPECT_FALSE(check(R"({"body":"x"})"));
    EXPECT_FALSE(check(R"({"version":null})"));
    EXPECT_FALSE(check(nullptr));
    // The default text fills only a missing body. A body that is present but null stays null, so
    // whoever shows the offer has to cope with both.
    const auto keptNull = check(R"({"version":"2.0.0","body":null})");
    ASSERT_TRUE(keptNull.has_value());
    EXPECT_TRUE((*keptNull)["body"].is_null());
    // A version that can't be compared: the record is offered as it came.
    const auto odd = check(R"({"version":"next"})");
    ASSERT_TRUE(odd.has_value());
    EXPECT_FALSE(odd->contains("body"));
    // The manifest set below is clearly newer, but the source throws before returning it. The
    // failure has to end as "no offer" without reaching the caller.
    failing = true;
    EXPECT_FALSE(check(R"({"version":"9.9.9"})"));
}

TEST(Download, GoesThroughTheEnginePortWhileItRuns) {
    // A stand-in for the engine's mixed port: answers any proxied request.
    QTcpServer engine;
    // No port is given, so the system picks a free one; the rule and the checks below read it back
    // with serverPort().
    ASSERT_TRUE(engine.listen(QHostAddress::Any));
    QByteArray requestLine;
    QObject::connect(&engine, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = engine.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&requestLine, socket] {
            // readyRead may come before the whole head has arrived. peek leaves the bytes in the
            // socket, so the next signal sees the head from its start again, and the answer is
            // sent only once the blank line is there.
            const QByteArray head = socket->peek(4096);
            if (!head.contains("\r\n\r\n"))
                return;
            requestLine = head.left(head.indexOf("\r\n"));
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
            socket->disconnectFromHost();
        });
    });
    const ProcessWideInstance<ProxyRuleSource> rules;
    // The rule refers to the local engine object, so it must not stay installed beyond this test;
    // the last two lines remove it.
    HttpOverrides::install([&] { return ProxyRuleState{true, engine.serverPort()}; });
    Request r;
    LogCapture log;
    const HttpResponse response = tw::test::runTask(r.getFileResponseForUrl(
        QUrl(QStringLiteral("http://sub.example.invalid/s?token=t")), kAnyCap));
    EXPECT_EQ(response.body, QByteArray("ok"));
    // A full address in the request line is the form used towards a proxy; a direct request would
    // say only "/s?token=t". The .invalid host can't be resolved either, so the body could have
    // come only through the engine's port. The log line checked next leaves the query, and with it
    // the token, out.
    EXPECT_EQ(requestLine, QByteArray("GET http://sub.example.invalid/s?token=t HTTP/1.1"));
    EXPECT_TRUE(
        log.contains(QStringLiteral("[Client] find http://sub.example.invalid/s proxy:true")));
    // The same rule serves every manager of the process.
    EXPECT_EQ(QNetworkProxyFactory::proxyForQuery(
                  QNetworkProxyQuery(QUrl(QStringLiteral("https://a.example/"))))
                  .value(0)
                  .port(),
              engine.serverPort());
    HttpOverrides::install({});
    QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
}

// The helper client brings its own cap of 64 KiB, since pingHelper takes none from its caller. In
// the trickle case bytes keep arriving, so a limit on silence alone would never strike; the 300 ms
// must count for the whole call.
TEST(HelperClient, AnEndlessAnswerEndsAtItsCapOrItsTimeLimit) {
    struct Case {
        EndlessServer::Pace pace;
        const char *logged;
    };
    const Case cases[] = {
        {EndlessServer::Pace::flood, "pingHelper error: larger than 64 KiB"},
        {EndlessServer::Pace::trickle, "pingHelper error: timed out after 300 ms"},
    };
    for (const Case &c : cases) {
        EndlessServer s(c.pace);
        Request r;
        const QUrl url(s.base());
        r.setHelperEndpoint(url.host(), quint16(url.port()));
        // Far away for the flood, so that only the cap can end it.
        r.setHelperTimeout(c.pace == EndlessServer::Pace::flood ? 30s : 300ms);
        LogCapture log;
        EXPECT_FALSE(tw::test::runTask(r.pingHelper()));
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged)))
            << log.lines.join(u'\n').toStdString();
    }
}

TEST(Download, AnEndlessAnswerEndsAtItsCapOrItsWholeLimitAndIsNeverHeldWhole) {
    constexpr qint64 kCap = 2 * 1024 * 1024;
    struct Case {
        const char *what;
        EndlessServer::Pace pace;
        bool toFile;
        QString error;
        QString logged;
    };
    const Case cases[] = {
        {"flood into memory", EndlessServer::Pace::flood, false, answerTooLargeText(),
         QStringLiteral("ended: larger than 2 MiB")},
        {"flood into a file", EndlessServer::Pace::flood, true, answerTooLargeText(),
         QStringLiteral("ended: larger than 2 MiB")},
        // The stall limit is far away: only the whole-answer limit ends a
        // body that keeps coming.
        {"trickle into memory", EndlessServer::Pace::trickle, false, answerTooSlowText(),
         QStringLiteral("ended: not finished within 400 ms")},
        {"trickle into a file", EndlessServer::Pace::trickle, true, answerTooSlowText(),
         QStringLiteral("ended: not finished within 400 ms")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EndlessServer s(c.pace);
        Request r;
        // The third value limits the whole answer. The flood gets 30 s for all three, leaving only
        // the cap to end it; the trickle gets 400 ms here, the number expected in its log text.
        r.setDownloadTimeouts(30s, 30s, c.pace == EndlessServer::Pace::flood ? 30s : 400ms);
        // A new directory for each case, removed with its content at the end of the round, so a
        // file left by one case can't be measured in the next.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub.download"));
        LogCapture log;
        // Stays empty if the download returns normally, and then differs from each expected text.
        QString error;
        try {
            if (c.toFile)
                tw::test::runTask(r.downloadToFile(QUrl(s.url()), path, kCap));
            else
                tw::test::runTask(r.getFileResponseForUrl(QUrl(s.url()), kCap));
        } catch (const SystemError &e) {
            error = e.message();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(log.contains(c.logged)) << log.lines.join(u'\n').toStdString();
        // What the app held in memory at once: never the whole answer, and
        // nothing beyond the network layer's buffer when it goes to a file.
        EXPECT_LE(r.largestHeldAnswer(), (c.toFile ? 0 : kCap) + kHeldSlack);
        if (c.toFile) {
            // Holds whether the cut-off download leaves a partial file or none: the size of a
            // missing file is reported as 0.
            EXPECT_LE(QFileInfo(path).size(), kCap);
        }
    }
}

TEST(Download, IntoAFileKeepsNothingInMemory) {
    // More than three times the allowed slack, so a client that collected the body in memory
    // before writing it would break the last check.
    const std::string body(3 * kHeldSlack + 17, 'y');
    LoopbackServer s;
    s.server.Get("/sub", [&body](const httplib::Request &, httplib::Response &res) {
        res.set_header("subscription-userinfo", "upload=1");
        res.set_content(body, "application/octet-stream");
    });
    s.start();
    Request r;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub.download"));
    const HttpResponse response = tw::test::runTask(r.downloadToFile(
        QUrl(QStringLiteral("http://127.0.0.1:%1/sub").arg(s.port)), path, 64 * 1024 * 1024));
    EXPECT_EQ(response.statusCode, 200);
    // For a download into a file the body stays empty and bodySize carries the length; status and
    // headers are filled as usual, so the caller can still read the quota.
    EXPECT_TRUE(response.body.isEmpty());
    EXPECT_EQ(response.bodySize, qint64(body.size()));
    EXPECT_EQ(response.header("subscription-userinfo"), QStringLiteral("upload=1"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray::fromStdString(body));
    EXPECT_LE(r.largestHeldAnswer(), kHeldSlack);
}
