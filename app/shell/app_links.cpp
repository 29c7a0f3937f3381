#include "shell/app_links.h"

#include "common/loggable_address.h"
#include "log/common_print.h"
#include "shell/web_url.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tw {

namespace {

// The pause between two tries to reach a running copy that is not listening yet.
constexpr int kConnectRetryMs = 25;

constexpr qsizetype kMaxWaiting = 16;
const char *const kBufferProperty = "tidewellLinkBuffer";
const char *const kLineDoneProperty = "tidewellLinkLineDone";

} // namespace

QString appLinkServerName() {
    // Per user: the home folder names the user on every system.
    const QByteArray user =
        QCryptographicHash::hash(QDir::homePath().toUtf8(), QCryptographicHash::Sha256).toHex();
    const QString name = QStringLiteral("tidewell-links-") + QString::fromLatin1(user.left(16));
#ifdef Q_OS_UNIX
    // The user's own runtime folder (mode 0700), not the shared temporary
    // folder where another user could take the name first.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(name);
#endif
    return name;
}

std::optional<QString> appLinkFromArguments(const QStringList &arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1 &&
            !url.host().isEmpty())
            return argument;
    }
    return std::nullopt;
}

bool forwardAppLink(const QString &serverName, const QString &link, int timeoutMs) {
    const QByteArray line = link.toUtf8() + '\n';
    if (line.size() > kAppLinkMaxLine) {
        commonPrint().log(QStringLiteral("app link over 8 KiB not forwarded"));
        return false;
    }
    // The running copy listens only once its window is drawn: a copy started
    // during that time finds no server yet and tries again until the time-out.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(serverName);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        const auto error = socket.error();
        const bool notYet = error == QLocalSocket::ServerNotFoundError ||
                            error == QLocalSocket::ConnectionRefusedError;
        if (!notYet || deadline.remainingTime() < kConnectRetryMs) {
            commonPrint().log(QStringLiteral("app link not forwarded: ") + socket.errorString());
            return false;
        }
        socket.abort();
        QThread::msleep(kConnectRetryMs);
    }
    socket.write(line);
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    if (!written)
        commonPrint().log(QStringLiteral("app link not forwarded: ") + socket.errorString());
    return written;
}

std::optional<int> handOverToRunningCopy(bool holdsLock, const QStringList &arguments,
                                         const QString &serverName, int timeoutMs) {
    if (holdsLock)
        return std::nullopt;
#ifdef Q_OS_WIN
    // This launch has the foreground: it lets the running copy take it.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    // Even without a link: the running copy shows its window for this launch.
    forwardAppLink(serverName, appLinkFromArguments(arguments).value_or(QString()), timeoutMs);
    return 0;
}

AppLinkServer::AppLinkServer(QString serverName, QObject *parent)
    : QObject(parent)
    , m_serverName(std::move(serverName)) {}

AppLinkServer::~AppLinkServer() = default;

bool AppLinkServer::listen(const std::optional<QString> &ownLink) {
    if (ownLink)
        deliver(*ownLink);
    if (m_server)
        return true;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &AppLinkServer::accept);
    // This copy holds the single-instance lock: a socket left by a copy that
    // crashed is stale.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        commonPrint().log(QStringLiteral("app links: can't listen: ") + m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    return true;
}

void AppLinkServer::setListener(std::function<void(const QString &)> listener) {
    m_listener = std::move(listener);
    const QStringList waiting = std::exchange(m_waiting, {});
    for (const QString &link : waiting)
        deliver(link);
}

void AppLinkServer::clearListener() {
    m_listener = nullptr;
}

void AppLinkServer::accept() {
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // Before deleteLater: a line the sender ended without its line feed
        // is reported, never lost silently.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { ended(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto *timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, [socket] {
            socket->setProperty(kLineDoneProperty, true);
            commonPrint().log(QStringLiteral("app link connection sent no line; dropped"));
            socket->abort();
        });
        timeout->start(m_readTimeoutMs);
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void AppLinkServer::read(QLocalSocket *socket) {
    QByteArray buffer = socket->property(kBufferProperty).toByteArray();
    buffer += socket->read(kAppLinkMaxLine + 1);
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0 && buffer.size() < kAppLinkMaxLine) {
        socket->setProperty(kBufferProperty, buffer);
        return;
    }
    // One line per connection: whatever follows it is not read.
    socket->setProperty(kBufferProperty, QByteArray());
    socket->setProperty(kLineDoneProperty, true);
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->disconnectFromServer();
    if (end < 0 || end + 1 > kAppLinkMaxLine) {
        commonPrint().log(QStringLiteral("app link over 8 KiB dropped"));
        return;
    }
    const QString link = QString::fromUtf8(buffer.left(end)).trimmed();
    emit anotherLaunch();
    if (!link.isEmpty())
        deliver(link);
}

void AppLinkServer::ended(QLocalSocket *socket) {
    if (!socket->property(kLineDoneProperty).toBool() && socket->bytesAvailable() > 0)
        read(socket); // the last bytes came with the end
    if (socket->property(kLineDoneProperty).toBool())
        return;
    const QByteArray rest = socket->property(kBufferProperty).toByteArray();
    socket->setProperty(kLineDoneProperty, true);
    if (!rest.trimmed().isEmpty())
        commonPrint().log(
            QStringLiteral("app link dropped: the sender ended before the line feed (%1 bytes)")
                .arg(rest.size()));
}

void AppLinkServer::deliver(const QString &link) {
    if (m_listener) {
        m_listener(link);
        return;
    }
    if (m_waiting.size() >= kMaxWaiting) {
        commonPrint().log(QStringLiteral("app link dropped: too many waiting"));
        return;
    }
    m_waiting << link;
}

LinkManager::LinkManager(AppLinkServer &source, QObject *parent)
    : QObject(parent)
    , m_source(source) {}

LinkManager::~LinkManager() {
    destroy();
}

std::optional<QString> LinkManager::installConfigUrl(const QString &link) {
    const QUrl url(link);
    if (url.host() != QLatin1String("install-config"))
        return std::nullopt;
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("url")))
        return std::nullopt;
    const QString target = query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
    if (!isWebUrl(QUrl(target))) {
        commonPrint().log(QStringLiteral("app link refused: the configuration address is not "
                                         "http or https"));
        return std::nullopt;
    }
    return target;
}

void LinkManager::initAppLinksListen(std::function<void(const QString &url)> callback) {
    commonPrint().log(QStringLiteral("initAppLinksListen"));
    destroy();
    m_listening = true;
    m_source.setListener([callback = std::move(callback)](const QString &link) {
        commonPrint().log(QStringLiteral("onAppLink: ") + loggableAddress(link));
        if (const std::optional<QString> url = installConfigUrl(link))
            callback(*url);
    });
}

void LinkManager::destroy() {
    if (!m_listening)
        return;
    m_listening = false;
    m_source.clearListener();
}

} // namespace tw
