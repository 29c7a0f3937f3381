#include "panel_standin_process.h"

#include "page_bench.h"

#include "panel/api_service.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoro/QCoroTask>

#include <stdexcept>

namespace tw::bench {

PanelStandinProcess::PanelStandinProcess() {
    m_process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/panel-standin"));
    // Port 0 lets the system choose a free port, so the address has to be read back from the
    // output.
    m_process.setArguments(
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--watch-stdin")});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(10000))
        throw std::runtime_error("cannot start panel-standin");
    // First line: the address; second: "demo account: <email> <password>".
    QByteArray out;
    // Output can arrive in pieces, so it is gathered until two full lines are there. The loop also
    // ends when nothing comes for 10 seconds.
    while (out.count('\n') < 2 && m_process.waitForReadyRead(10000))
        out += m_process.readAllStandardOutput();
    const QList<QByteArray> lines = out.split('\n');
    m_base = QString::fromUtf8(lines.value(0)).trimmed();
    // Split at blanks, words 0 and 1 are "demo" and "account:", word 2 is the email and word 3 the
    // password.
    const QList<QByteArray> account = lines.value(1).trimmed().split(' ');
    m_email = QString::fromUtf8(account.value(2));
    m_password = QString::fromUtf8(account.value(3));
    if (m_base.isEmpty())
        throw std::runtime_error("panel-standin did not report its address");
}

PanelStandinProcess::~PanelStandinProcess() {
    // End of input asks the child to leave; it is killed if it has not done so within 5 seconds.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
}

void PanelStandinProcess::signIn(ApiService &api) const {
    api.updateBaseUrl(m_base + QStringLiteral("/api/v1"));
    QCoro::waitFor(api.login(m_email, m_password));
}

void PanelStandinProcess::seed(const QByteArray &json) {
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(m_base + QStringLiteral("/__admin/seed")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = nam.post(request, json);
    waitFor([reply] { return reply->isFinished(); });
    // waitFor() can also return at its time limit, so the finished state is checked again.
    const bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError;
    delete reply;
    if (!ok)
        throw std::runtime_error("panel-standin refused the seed " + json.toStdString());
}

} // namespace tw::bench
