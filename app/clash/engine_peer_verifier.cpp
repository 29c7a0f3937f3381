#include "clash/engine_peer_verifier.h"

#include "platform/process_info.h"
#include "system/common_print.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpSocket>

namespace tw {

bool sameExecutable(const QString &a, const QString &b) {
    const auto canonical = [](const QString &path) {
        const QString c = QFileInfo(path).canonicalFilePath();
        return QDir::cleanPath(c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c);
    };
#ifdef Q_OS_WIN
    return canonical(a).compare(canonical(b), Qt::CaseInsensitive) == 0;
#else
    return canonical(a) == canonical(b);
#endif
}

bool ProcessTableVerifier::isEngine(const QTcpSocket &connection, const ExpectedEngine &expected) {
    const auto owner = platform::tcpPeerOwnerPid(connection.peerPort(), connection.localPort());
    if (!owner) {
        commonPrint().log(QStringLiteral("engine link: no process owns the connection from port %1")
                              .arg(connection.peerPort()));
        return false;
    }
    if (expected.processId)
        return qint64(*owner) == *expected.processId;
    if (expected.executablePath.isEmpty())
        return false;
    const auto image = platform::processImagePath(*owner);
    return image && sameExecutable(QString::fromStdString(*image), expected.executablePath);
}

} // namespace tw
