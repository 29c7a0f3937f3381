/*
 * Passes a link from a second launch of the app to the copy already running, and from there to a
 * callback. The second copy picks the link out of its arguments and writes it to a local socket as
 * one line. In the running copy, AppLinkServer collects that line, and deliver() hands it to the
 * listener or queues it while there is none. LinkManager is such a listener and takes the
 * configuration address out of the link. Sending uses blocking waits, so it needs no event loop.
 */
#include "shell/app_links.h"

#include "log/common_print.h"
#include "shell/web_url.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace tw {

namespace {

constexpr qsizetype kMaxWaiting = 16;
// The part of a line read so far is kept on its socket under this name, so it goes away with the
// connection.
const char *const kBufferProperty = "tidewellLinkBuffer";

QString withoutQuery(const QString &link) {
    const qsizetype mark = link.indexOf(QLatin1Char('?'));
    return mark < 0 ? link : link.left(mark);
}

} // namespace

QString appLinkServerName() {
    // Per user: the home folder names the user on every system.
    const QByteArray user =
        QCryptographicHash::hash(QDir::homePath().toUtf8(), QCryptographicHash::Sha256).toHex();
    // The first 16 hex digits are 64 bits of the hash; the same home folder gives the same name in
    // each launch, which is how the copies meet.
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
        // A one-letter scheme is taken for a drive letter, as in C:/file, and the host test rules
        // out forms like mailto:.
        if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1 &&
            !url.host().isEmpty())
            return argument;
    }
    return std::nullopt;
}

bool forwardAppLink(const QString &serverName, const QString &link, int timeoutMs) {
    const QByteArray line = link.toUtf8() + '\n';
    // The newline counts, so the link itself may take up to 8191 bytes of UTF-8.
    if (line.size() > kAppLinkMaxLine) {
        commonPrint().log(QStringLiteral("app link over 8 KiB not forwarded"));
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs)) {
        commonPrint().log(QStringLiteral("app link not forwarded: ") + socket.errorString());
        return false;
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
    if (const std::optional<QString> link = appLinkFromArguments(arguments))
        forwardAppLink(serverName, *link, timeoutMs);
    // The result of forwarding makes no difference: a copy without the lock ends in either case.
    return 0;
}

AppLinkServer::AppLinkServer(QString serverName, QObject *parent)
    : QObject(parent)
    , m_serverName(std::move(serverName)) {}

AppLinkServer::~AppLinkServer() = default;

bool AppLinkServer::listen(const std::optional<QString> &ownLink) {
    // Done before the socket work, so this launch's link goes ahead of forwarded ones and is kept
    // even when listening fails.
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
        // Back to null, so that a later call tries again instead of returning true above.
        delete m_server;
        m_server = nullptr;
        return false;
    }
    return true;
}

void AppLinkServer::setListener(std::function<void(const QString &)> listener) {
    m_listener = std::move(listener);
    // The queue is emptied before delivery because deliver() may fill it again: with an empty
    // listener the links go back into m_waiting in the same order.
    const QStringList waiting = std::exchange(m_waiting, {});
    for (const QString &link : waiting)
        deliver(link);
}

void AppLinkServer::clearListener() {
    m_listener = nullptr;
}

void AppLinkServer::accept() {
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        auto *timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, [socket] {
            commonPrint().log(QStringLiteral("app link connection sent no line; dropped"));
            socket->abort();
        });
        // Runs from the moment of connection and isn't restarted by partial data, so it limits the
        // time for the whole line.
        timeout->start(m_readTimeoutMs);
        // Bytes that came before readyRead was connected may raise no further signal.
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void AppLinkServer::read(QLocalSocket *socket) {
    QByteArray buffer = socket->property(kBufferProperty).toByteArray();
    buffer += socket->read(kAppLinkMaxLine + 1);
    const qsizetype end = buffer.indexOf('\n');
    // Fewer than 8192 bytes are stored until the next readyRead. With 8192 and still no newline
    // the line would need at least 8193, so there is nothing to wait for.
    if (end < 0 && buffer.size() < kAppLinkMaxLine) {
        socket->setProperty(kBufferProperty, buffer);
        return;
    }
    // One line per connection: whatever follows it is not read.
    socket->setProperty(kBufferProperty, QByteArray());
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->disconnectFromServer();
    // A newline at index 8191 makes a line of 8192 bytes and passes; at index 8192 it is one too
    // many.
    if (end < 0 || end + 1 > kAppLinkMaxLine) {
        commonPrint().log(QStringLiteral("app link over 8 KiB dropped"));
        return;
    }
    const QString link = QString::fromUtf8(buffer.left(end)).trimmed();
    if (!link.isEmpty())
        deliver(link);
}

void AppLinkServer::deliver(const QString &link) {
    if (m_listener) {
        m_listener(link);
        return;
    }
    // When the queue is full the newest link is dropped and the 16 older ones stay.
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
    // Set before setListener(), which runs the callback for waiting links before it returns.
    m_listening = true;
    m_source.setListener([callback = std::move(callback)](const QString &link) {
        commonPrint().log(QStringLiteral("onAppLink: ") + withoutQuery(link));
        if (const std::optional<QString> url = installConfigUrl(link))
            callback(*url);
    });
}

void LinkManager::destroy() {
    // The source has a single listener slot, so a manager that isn't listening must not clear what
    // another one has set.
    if (!m_listening)
        return;
    m_listening = false;
    m_source.clearListener();
}

} // namespace tw
