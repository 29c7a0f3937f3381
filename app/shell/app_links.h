#pragma once

// App links: addresses of the app's own scheme ("tidewell://install-config?
// url=...") that the system hands to the app on its command line. The first
// copy listens on a per-user local socket; a second copy forwards its link
// there (one line of at most 8 KiB; an empty line when it has none) and
// ends, and the first copy brings its window forward. LinkManager passes
// on the "url" of "install-config" links, and only when it is http or https.
//
//     // main, right after SingleInstanceLock::acquire:
//     if (auto code = handOverToRunningCopy(lockHeld, app.arguments())) return *code;
//     AppLinkServer links;                       // in the shell's root object
//     links.listen(appLinkFromArguments(app.arguments()));
//     LinkManager linkManager(links);
//     linkManager.initAppLinksListen([](const QString &url) { /* import */ });

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace tw {

// The longest link line accepted, newline included.
inline constexpr qsizetype kAppLinkMaxLine = 8 * 1024;

// The local socket name of this user's copy of the app: a socket in the
// user's runtime folder on Unix, a named pipe on Windows.
QString appLinkServerName();

// The first argument that is an absolute address with a host (the link the
// system starts the app with), or none.
std::optional<QString> appLinkFromArguments(const QStringList &arguments);

// For main, right after taking the single-instance lock: when another copy
// holds it, tells it of this launch (with its link, if any) and answers 0, the
// exit code to end with; when this copy holds the lock, answers none. Runs
// before any window exists and waits at most `timeoutMs` for the other copy.
std::optional<int> handOverToRunningCopy(bool holdsLock, const QStringList &arguments,
                                         const QString &serverName = appLinkServerName(),
                                         int timeoutMs = 2000);

// Sends one link line to the copy listening on `serverName` (an empty link:
// a launch without one); false (logged) when none answers or the link is too
// long.
bool forwardAppLink(const QString &serverName, const QString &link, int timeoutMs);

// The stream of incoming links: the one this launch was started with and
// those forwarded by later launches. Links that arrive while nobody listens
// wait (at most 16) until a listener connects.
class AppLinkServer : public QObject {
    Q_OBJECT
public:
    explicit AppLinkServer(QString serverName = appLinkServerName(), QObject *parent = nullptr);
    ~AppLinkServer() override;

    // Starts listening (removing a socket a crashed copy left; only the copy
    // holding the lock calls this) and queues this launch's own link.
    bool listen(const std::optional<QString> &ownLink = std::nullopt);
    QString serverName() const { return m_serverName; }

    // Connects the listener; queued links reach it at once.
    void setListener(std::function<void(const QString &)> listener);
    void clearListener();

    // A connection with no complete line after this long is dropped.
    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }

signals:
    // Another launch handed over (before its link, if any, is delivered):
    // the running copy shows its window.
    void anotherLaunch();

private:
    void accept();
    void read(QLocalSocket *socket);
    void ended(QLocalSocket *socket);
    void deliver(const QString &link);

    QString m_serverName;
    QLocalServer *m_server = nullptr;
    std::function<void(const QString &)> m_listener;
    QStringList m_waiting;
    int m_readTimeoutMs = 5000;
};

// Listens for app links and passes on the configuration links.
class LinkManager : public QObject {
    Q_OBJECT
public:
    explicit LinkManager(AppLinkServer &source, QObject *parent = nullptr);
    ~LinkManager() override;

    // Logs "initAppLinksListen", drops the current subscription, then
    // subscribes: each link is logged ("onAppLink: " and the link without
    // its query); an "install-config" link's "url" reaches the callback when
    // it is an http or https address (anything else is logged and refused).
    void initAppLinksListen(std::function<void(const QString &url)> callback);
    void destroy();
    bool listening() const { return m_listening; }

    // What a link gives the callback, or none.
    static std::optional<QString> installConfigUrl(const QString &link);

private:
    AppLinkServer &m_source;
    bool m_listening = false;
};

} // namespace tw
