#include "pages/chat/webengine/chat_webengine_plugin.h"

#include "pages/chat/webengine/chat_request_filter.h"
#include "pages/chat/webengine/chat_web_view.h"
#include "pages/chat/webengine/gl_share_context.h"
#include "pages/chat/webengine/later_turn.h"
#include "pages/chat/webengine/window_activation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <utility>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tw {

namespace {

#ifdef Q_OS_WIN
const QString kHelper = QStringLiteral("QtWebEngineProcess.exe");
#else
const QString kHelper = QStringLiteral("QtWebEngineProcess");
#endif

bool isProgram(const QString &path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// The engine ends the whole process, not just the page, when it starts as
// root with its sandbox on: that case must not reach it.
bool sandboxRefusesThisUser() {
#ifdef Q_OS_LINUX
    if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return false;
    const QString noSandbox = QStringLiteral("--no-sandbox");
    const QStringList flags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return !flags.contains(noSandbox) && !QCoreApplication::arguments().contains(noSandbox);
#else
    return false;
#endif
}

// Without its sandbox the engine needs no zygote process, and without one a
// helper program that dies at start fails the page instead of ending the
// whole process ("cannot communicate with zygote"). Read by the engine when
// its first object is made.
void startHelpersWithoutZygote() {
#ifdef Q_OS_LINUX
    const QString noSandbox = QStringLiteral("--no-sandbox");
    const QString noZygote = QStringLiteral("--no-zygote");
    QStringList flags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
                            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const bool sandboxOff = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
                            flags.contains(noSandbox) ||
                            QCoreApplication::arguments().contains(noSandbox);
    if (!sandboxOff || flags.contains(noZygote))
        return;
    flags << noZygote;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.join(QLatin1Char(' ')).toLocal8Bit());
#endif
}

} // namespace

ChatWebEnginePlugin::ChatWebEnginePlugin(QObject *parent)
    : QObject(parent) {}

ChatWebEnginePlugin::~ChatWebEnginePlugin() = default;

void ChatWebEnginePlugin::setLogger(std::function<void(const QString &)> logger) {
    m_logger = std::move(logger);
}

void ChatWebEnginePlugin::log(const QString &line) const {
    if (!m_logger)
        return;
    // The request filter may call from the engine's own thread.
    const auto logger = m_logger;
    QMetaObject::invokeMethod(
        qApp, [logger, line] { logger(line); }, Qt::QueuedConnection);
}

void ChatWebEnginePlugin::prepare() {
    prepareGlShareContext();
}

QString ChatWebEnginePlugin::startProblem() {
    if (sandboxRefusesThisUser())
        return QStringLiteral("it does not run as root with its sandbox on");
    // Where the engine looks for its helper program, in its order.
    if (qEnvironmentVariableIsSet("QTWEBENGINEPROCESS_PATH")) {
        const QString path = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
        return isProgram(path) ? QString() : QStringLiteral("no helper program at ") + path;
    }
    const QStringList places{
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(kHelper),
        QDir(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)).absoluteFilePath(kHelper)};
    for (const QString &place : places)
        if (isProgram(place))
            return {};
    return QStringLiteral("no helper program (") + kHelper + QLatin1Char(')');
}

QWebEngineProfile *ChatWebEnginePlugin::profile(ChatViewOptions::Identity identity,
                                                const QString &userAgent) {
    if (!m_filter) {
        // The first engine object: the shared drawing context must exist
        // before it.
        if (const QString problem = ensureGlShareContext(); !problem.isEmpty())
            log(QStringLiteral("chat: ") + problem + QStringLiteral(" for the web engine"));
        startHelpersWithoutZygote();
        m_filter = new ChatRequestFilter([this](const QString &line) { log(line); }, this);
    }
    QWebEngineProfile *&slot = identity == ChatViewOptions::Identity::mobile ? m_mobile : m_desktop;
    if (!slot) {
        // No storage name: the profile lives in memory only.
        slot = new QWebEngineProfile(this);
        slot->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        slot->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        slot->setSpellCheckEnabled(false);
        slot->setUrlRequestInterceptor(m_filter);
        connect(slot, &QWebEngineProfile::downloadRequested, this,
                [this](QWebEngineDownloadRequest *download) {
                    log(QStringLiteral("chat: cancelled a download of ") +
                        download->url().toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
                    download->cancel();
                });
    }
    if (identity == ChatViewOptions::Identity::mobile && !userAgent.isEmpty())
        slot->setHttpUserAgent(userAgent);
    return slot;
}

void ChatWebEnginePlugin::follow(QObject *page, bool lastReleases) {
    ++m_pages;
    connect(page, &QObject::destroyed, this, [this, lastReleases] {
        // After the event that deletes the page: its view goes in it too.
        if (--m_pages == 0 && lastReleases)
            QTimer::singleShot(0, this, &ChatWebEnginePlugin::releaseIfUnused);
    });
}

void ChatWebEnginePlugin::releaseIfUnused() {
    if (m_pages > 0 || (!m_desktop && !m_mobile))
        return;
    // The profiles live in memory only and no chat page uses them; a later
    // page starts with fresh ones, as after the app's start.
    delete std::exchange(m_desktop, nullptr);
    delete std::exchange(m_mobile, nullptr);
    // The engine frees the profiles' data on its own turns; then the freed
    // heap goes back to the system.
    QTimer::singleShot(0, this, [] {
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    });
}

void ChatWebEnginePlugin::probe(QObject *context, std::function<void(bool)> done) {
    // The engine's own start (its first profile) holds the UI thread longest
    // of all; the check's page, its going and the answer (after which the
    // first chat view is made) each come in a later turn of their own.
    profile(ChatViewOptions::Identity::desktop, {});
    auto finish = std::make_shared<std::function<void(bool)>>(std::move(done));
    const auto answer = [context, finish](QWebEnginePage *page, bool ok) {
        if (!*finish)
            return;
        auto call = std::move(*finish);
        *finish = nullptr;
        // Not in the page's own signal.
        inLaterTurn(context, [context, page, call, ok] {
            delete page;
            inLaterTurn(context, [call, ok] { call(ok); });
        });
    };
    inLaterTurn(context, [this, context, answer] {
        auto *page = new QWebEnginePage(profile(ChatViewOptions::Identity::desktop, {}), context);
        // The check's page goes before the first chat page is made: the
        // profile stays for it.
        follow(page, false);
        connect(page, &QWebEnginePage::loadFinished, page,
                [page, answer](bool ok) { answer(page, ok); });
        connect(page, &QWebEnginePage::renderProcessTerminated, page,
                [page, answer](QWebEnginePage::RenderProcessTerminationStatus, int) {
                    answer(page, false);
                });
        page->load(QUrl(QStringLiteral("about:blank")));
    });
}

ChatView *ChatWebEnginePlugin::createView(const ChatViewOptions &options,
                                          const ChatViewEvents &events, QWidget *parent) {
    QWebEngineProfile *p = profile(options.identity, options.mobileUserAgent);
    if (!m_windowActivation)
        m_windowActivation = keepWebViewWindowsActive(this);
    auto *view = new ChatWebView(
        p, options, events, [this](const QString &line) { log(line); }, parent);
    follow(view->page(), true);
    return view;
}

void ChatWebEnginePlugin::clearCaches() {
    for (QWebEngineProfile *p : {m_desktop, m_mobile})
        if (p)
            p->clearHttpCache();
}

void ChatWebEnginePlugin::dropProfiles() {
    for (QWebEngineProfile *p : {m_desktop, m_mobile}) {
        if (!p)
            continue;
        p->clearHttpCache();
        p->clearAllVisitedLinks();
        p->cookieStore()->deleteAllCookies();
    }
}

} // namespace tw
