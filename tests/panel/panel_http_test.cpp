// The panel's HTTP client against a scripted raw server: answers that stop
// before their end, and requests without a body that the server never
// answers.
#include "panel/panel_http.h"
#include "panel_standin_fixture.h"

#include "endless_server.h"
#include "log_capture.h"

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <optional>

using namespace tw;
using namespace tw::test;

namespace {

constexpr AnswerLimits kLimits{1024 * 1024, std::chrono::seconds(30)};

// Reads each request head (and its announced body), counts it, then writes
// `answer` and closes, or, with no answer, leaves the connection waiting.
class ScriptedServer : public QObject {
public:
    explicit ScriptedServer(std::optional<QByteArray> answer)
        : m_answer(std::move(answer)) {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this,
                                 [this, socket] { read(socket); });
            }
        });
    }
    QString url(const QString &path = QStringLiteral("/x")) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    int requests() const { return m_requests; }

private:
    void read(QTcpSocket *socket) {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray &line : buffer.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        buffer.clear();
        ++m_requests;
        if (!m_answer)
            return;
        socket->write(*m_answer);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::optional<QByteArray> m_answer;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_requests = 0;
};

QString failureOf(PanelHttpClient &client, HttpRequest request) {
    try {
        const HttpAnswer answer = run(client.send(std::move(request)));
        return QStringLiteral("ok: ") + QString::fromUtf8(answer.raw);
    } catch (const HttpClientError &e) {
        return e.message();
    }
}

TEST(PanelHttp, AnAnswerThatStopsBeforeItsEndIsAFailure) {
    struct Case {
        const char *what;
        QByteArray answer;
        QString outcome;
    };
    const QList<Case> cases = {
        {"fewer bytes than its length",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 40\r\n\r\n"
         "{\"data\":{\"plan_id\":1",
         QStringLiteral("网络连接失败")},
        {"chunked without its last chunk",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
         "14\r\n{\"data\":{\"plan_id\":1\r\n",
         QStringLiteral("网络连接失败")},
        // No case of a chunked answer cut right after a chunk that reads as
        // whole (text, or a JSON chunk that ends): Qt sometimes reports the
        // cut and sometimes takes the connection's end for the last chunk.
        // Only JSON that does not end shows the cut every time.
        {"chunked and whole",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
         "d\r\n{\"data\":null}\r\n0\r\n\r\n",
         QStringLiteral("ok: {\"data\":null}")},
        {"whole with its length",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 13\r\n\r\n"
         "{\"data\":null}",
         QStringLiteral("ok: {\"data\":null}")},
        {"a refused status cut short is still that status",
         "HTTP/1.1 500 Oops\r\nContent-Length: 40\r\n\r\n{",
         QStringLiteral("服务器返回状态码 500")},
    };
    for (const Case &c : cases) {
        ScriptedServer server(c.answer);
        PanelHttpClient client(kLimits);
        HttpRequest request = HttpRequest::get(server.url());
        request.absolute = true;
        EXPECT_EQ(failureOf(client, request), c.outcome) << c.what;
    }
}

TEST(PanelHttp, ABodylessRequestOverPlainHttpWaitsWithTheReceiveLimit) {
    // The connect limit is far away: only the receive limit can end the wait.
    HttpTimeouts limits;
    limits.connect = std::chrono::hours(1);
    limits.receive = std::chrono::milliseconds(300);
    struct Case {
        QByteArray method;
        int sends; // a change that may have arrived is not sent again
    };
    for (const Case &c : {Case{"POST", 1}, Case{"GET", 4}}) {
        ScriptedServer silent(std::nullopt);
        PanelHttpClient client(kLimits);
        client.setTimeouts(limits);
        client.setRetry(true, std::chrono::milliseconds(1));
        HttpRequest request;
        request.method = c.method;
        request.path = silent.url();
        request.absolute = true;
        const QString outcome = failureOf(client, request);
        EXPECT_EQ(outcome,
                  c.sends == 1 ? QStringLiteral("接收超时") : QStringLiteral("请求失败，已重试3次"))
            << c.method.constData();
        // A slow machine may not even have delivered it before the limit.
        EXPECT_LE(silent.requests(), c.sends) << c.method.constData();
    }
}

} // namespace

TEST(PanelHttp, AnEndlessAnswerEndsAtItsCapOrItsWholeLimitAndIsNotSentAgain) {
    // The stall limit is far away: only the whole-answer limit can end a body
    // that keeps coming. Neither breach is retried: the same address would
    // answer the same way.
    struct Case {
        const char *what;
        EndlessServer::Pace pace;
        std::chrono::milliseconds whole;
        std::optional<qint64> requestCap;
        QString outcome;
        QString logged;
        qint64 heldAtMost;
        bool change = false;
    };
    const Case cases[] = {
        {"flood", EndlessServer::Pace::flood, std::chrono::seconds(30), std::nullopt,
         answerTooLargeText(), QStringLiteral(": larger than 1 MiB"),
         kLimits.maxBytes + kHeldSlack},
        {"flood under a request's own cap", EndlessServer::Pace::flood, std::chrono::seconds(30),
         64 * 1024, answerTooLargeText(), QStringLiteral(": larger than 64 KiB"),
         64 * 1024 + kHeldSlack},
        {"trickle", EndlessServer::Pace::trickle, std::chrono::milliseconds(400), std::nullopt,
         answerTooSlowText(), QStringLiteral(": not finished within 400 ms"), kHeldSlack},
        {"a change with a body, trickled", EndlessServer::Pace::trickle,
         std::chrono::milliseconds(400), std::nullopt, answerTooSlowText(),
         QStringLiteral("POST http://127.0.0.1"), kHeldSlack, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EndlessServer server(c.pace);
        PanelHttpClient client({kLimits.maxBytes, c.whole});
        client.setRetry(true, std::chrono::milliseconds(1));
        HttpRequest request = c.change ? HttpRequest::postJson(server.url(), Json{{"a", 1}})
                                       : HttpRequest::get(server.url());
        request.absolute = true;
        request.maxBytes = c.requestCap;
        LogCapture log;
        EXPECT_EQ(failureOf(client, request), c.outcome);
        EXPECT_EQ(server.requests(), 1);
        EXPECT_TRUE(log.contains(c.logged)) << log.lines.join(u'\n').toStdString();
        EXPECT_LE(client.largestHeldAnswer(), c.heldAtMost);
    }
}
