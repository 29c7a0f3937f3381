#include "panel_standin_fixture.h"

#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "process_wide_environment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace tw::test {

namespace {
// The panel client logs through the app's logger.
const auto *const kPanelStandinFixtureEnvironment = ::testing::AddGlobalTestEnvironment(
    new ProcessWideEnvironment<l10n::MessageLookup, CommonPrint>);
} // namespace

namespace {
PanelStandin *g_standin = nullptr;
QProcess *g_process = nullptr;

// The stand-in lives for the whole test program and ends with it: its
// standard input closes (--watch-stdin) while the event loop still exists.
class StandinTeardown : public ::testing::Environment {
public:
    void TearDown() override {
        if (g_process) {
            g_process->closeWriteChannel();
            if (!g_process->waitForFinished(5000)) {
                g_process->kill();
                g_process->waitForFinished(5000);
            }
            delete g_process;
            g_process = nullptr;
        }
        delete g_standin;
        g_standin = nullptr;
    }
};
const auto *const kTeardown = ::testing::AddGlobalTestEnvironment(new StandinTeardown);
} // namespace

PanelStandin &PanelStandin::instance() {
    if (!g_standin) {
        g_standin = new PanelStandin;
        PanelStandin *s = g_standin;
        const QString dir = qEnvironmentVariable("TIDEWELL_TEST_BIN_DIR");
        g_process = new QProcess;
        QProcess *process = g_process;
        process->setProgram(dir + QStringLiteral("/panel-standin"));
        process->setArguments({QStringLiteral("--port"), QStringLiteral("0"),
                               QStringLiteral("--demo-password"), QStringLiteral("pass-for-tests"),
                               QStringLiteral("--watch-stdin")});
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start();
        if (!process->waitForStarted(10000)) {
            ADD_FAILURE() << "cannot start " << process->program().toStdString();
        } else {
            QByteArray out;
            while (out.count('\n') < 2 && process->waitForReadyRead(10000))
                out += process->readAllStandardOutput();
            const QList<QByteArray> lines = out.split('\n');
            s->m_base = QString::fromUtf8(lines.value(0)).trimmed();
            const QList<QByteArray> account = lines.value(1).trimmed().split(' ');
            s->m_email = QString::fromUtf8(account.value(2));
            s->m_password = QString::fromUtf8(account.value(3));
        }
    }
    PanelStandin *standin = g_standin;
    if (standin->m_base.isEmpty())
        ADD_FAILURE() << "panel stand-in did not report its address";
    return *standin;
}

QByteArray PanelStandin::call(const QByteArray &method, const QString &path, const QByteArray &body,
                              int *status) {
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(m_base + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = nam.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    else if (reply->error() != QNetworkReply::NoError)
        ADD_FAILURE() << "stand-in admin call failed: " << path.toStdString();
    delete reply;
    return answer;
}

void PanelStandin::reset() {
    call("POST", QStringLiteral("/__admin/reset"));
}

void PanelStandin::script(const QString &path, int status, const QByteArray &body, int times,
                          int delayMs, bool passThrough, const QString &method) {
    Json o = Json::object();
    o["path"] = toStd(path);
    if (!method.isEmpty())
        o["method"] = toStd(method);
    o["status"] = status;
    o["body"] = std::string(body.constData(), size_t(body.size()));
    o["times"] = times;
    o["delay_ms"] = delayMs;
    o["pass_through"] = passThrough;
    call("POST", QStringLiteral("/__admin/override"), dumpJsonUtf8(o));
}

int PanelStandin::setGuestRules(const Json &rules) {
    int status = 0;
    call("POST", QStringLiteral("/__admin/guest"), dumpJsonUtf8(rules), &status);
    return status;
}

int PanelStandin::admin(const QString &route, const Json &body) {
    int status = 0;
    call("POST", route, dumpJsonUtf8(body), &status);
    return status;
}

Json PanelStandin::requests(const QString &path) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("path"), path);
    const auto parsed = parseJson(
        call("GET", QStringLiteral("/__admin/requests?") + query.toString(QUrl::FullyEncoded)));
    return parsed ? *parsed : Json::array();
}

int PanelStandin::setOrder(const Json &fields) {
    int status = 0;
    call("POST", QStringLiteral("/__admin/order"), dumpJsonUtf8(fields), &status);
    return status;
}

int PanelStandin::seed(int orders, int trafficLogs) {
    int status = 0;
    Json body = Json::object();
    body["orders"] = orders;
    body["traffic_logs"] = trafficLogs;
    call("POST", QStringLiteral("/__admin/seed"), dumpJsonUtf8(body), &status);
    return status;
}

int PanelStandin::get(const QString &pathAndQuery) {
    int status = 0;
    call("GET", pathAndQuery, {}, &status);
    return status;
}

quint16 closedPort() {
#ifdef Q_OS_UNIX
    // A socket bound to the port that never listens, kept for the whole run:
    // connections to it are refused, and no other program (the server of a
    // test running beside this one) can take the port meanwhile, as it could
    // once a server had let it go.
    static const quint16 held = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return quint16(0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return quint16(0);
        return quint16(ntohs(address.sin_port));
    }();
    if (held != 0)
        return held;
#endif
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace tw::test
