#include "panel_admin.h"

#include <QTcpSocket>
#include <QUrl>

namespace tw::bench {

namespace {

// Applies to each wait on its own, not to the whole exchange.
constexpr int kAdminTimeoutMs = 5000;

// One POST of a JSON body; true on a 2xx answer.
bool post(const QString &base, const QByteArray &path, const QByteArray &body,
          std::string &problem) {
    const QUrl url(base);
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port(80)));
    if (!socket.waitForConnected(kAdminTimeoutMs)) {
        problem = "panel stand-in not reachable: " + socket.errorString().toStdString();
        return false;
    }
    const QByteArray request =
        "POST " + path + " HTTP/1.1\r\nHost: " + url.host().toUtf8() +
        "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    socket.write(request);
    QByteArray answer;
    // Only the status line matters, so reading stops at the first line end. Bytes already buffered
    // are still taken when the wait reports false.
    while (socket.waitForReadyRead(kAdminTimeoutMs) || socket.bytesAvailable() > 0) {
        answer += socket.readAll();
        if (answer.contains("\r\n"))
            break;
    }
    const QByteArray statusLine = answer.left(answer.indexOf("\r\n"));
    const QList<QByteArray> parts = statusLine.split(' ');
    // "HTTP/1.1 200 OK" splits so that the second part is "200"; a "404" there counts as refused.
    if (parts.size() < 2 || !parts[1].startsWith('2')) {
        problem = "panel stand-in refused " + path.toStdString() + ": " +
                  (statusLine.isEmpty() ? std::string("no answer") : statusLine.toStdString());
        return false;
    }
    return true;
}

} // namespace

QString panelBaseFrom(const QString &configUrl) {
    const QUrl url(configUrl);
    if (url.scheme() != QLatin1String("http") ||
        (url.host() != QLatin1String("127.0.0.1") && url.host() != QLatin1String("localhost")) ||
        url.port() <= 0)
        return {};
    return QStringLiteral("http://%1:%2").arg(url.host()).arg(url.port());
}

PanelScript::PanelScript(const QProcessEnvironment &env)
    : m_base(panelBaseFrom(env.value(QStringLiteral("TIDEWELL_REMOTE_CONFIG_URL")))) {}

PanelScript::~PanelScript() {
    if (!m_scripted)
        return;
    // A destructor has no way to report a failed reset, so the reason is dropped.
    std::string ignored;
    post(m_base, "/__admin/reset", "{}", ignored);
}

bool PanelScript::withoutUpdateOffer(std::string &problem) {
    if (m_base.isEmpty())
        return true;
    // Any version below the app's is no offer; the record is otherwise whole.
    const QByteArray body =
        R"({"path": "/update.json", "method": "GET", "status": 200, "times": -1, "json": )"
        R"({"version": "0.0.1", "body": "-", "download_url": ")" +
        m_base.toUtf8() + R"(/download/old.exe"}})";
    if (!post(m_base, "/__admin/override", body, problem))
        return false;
    // Set only after a 2xx answer, so a refused override leads to no reset.
    m_scripted = true;
    return true;
}

} // namespace tw::bench
