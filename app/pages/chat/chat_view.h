#pragma once

// The chat pages' web view, seen from the page logic: one embedded browser
// page that loads an address, runs script bodies, answers the page's calls of
// named handlers and reports its loads. The web engine plugin implements it
// (webengine/); the tests use FakeChatView. Nothing here needs Qt Widgets or
// the web engine, so the logic is tested without either.

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtPlugin>

#include <functional>

class QObject;
class QWidget;

namespace tw {

// The outcome of a script body run as an asynchronous function.
struct ScriptResult {
    bool ok = false;
    QJsonValue value;
    QString error; // why it failed, when !ok
};

// What the page asks of its view when it makes one.
struct ChatViewOptions {
    enum class Identity { desktop, mobile };
    Identity identity = Identity::desktop;
    // The browser identity of the mobile profile.
    QString mobileUserAgent;
    // No zoom: Ctrl+wheel and Ctrl+plus/minus change nothing.
    bool fixedZoom = false;
    // The provider's origins (scheme, host, port): the only pages the view
    // shows; other web addresses go to openOutside, the rest is refused.
    QList<QUrl> providerOrigins;
    // The handlers the page's script may call (window.tidewell.callHandler).
    QStringList handlers;
    // Opens a web address outside the app (the default browser).
    std::function<void(const QUrl &url)> openOutside;
    // The files the customer picks for an upload; empty when cancelled. Null
    // gives Qt's own file dialog.
    std::function<QStringList(bool multiple, const QStringList &accepted)> chooseFiles;
};

// What the view tells its page. Each may be empty.
struct ChatViewEvents {
    std::function<void()> loadStarted;
    std::function<void(const QUrl &url)> loadFinished;
    std::function<void(const QString &type, const QString &description)> loadError;
    // A call of a registered handler while the app's page is shown; the
    // answer goes back to the page's script.
    std::function<QJsonValue(const QString &name, const QJsonArray &arguments)> handlerCalled;
};

class ChatView {
public:
    virtual ~ChatView() = default;

    // The widget to place in the page; owned by the view.
    virtual QWidget *widget() = 0;
    // The same widget as an object: the view is gone once it is.
    virtual QObject *lifetime() = 0;
    virtual void load(const QUrl &url) = 0;
    virtual void reload() = 0;
    // Runs `body` as the body of an asynchronous script function; `done`
    // gets its result, or the failure. Called at most once, never after the
    // view is disposed.
    virtual void runScript(const QString &body, std::function<void(const ScriptResult &)> done) = 0;
    // Drops every registered handler: later calls answer nothing.
    virtual void removeHandlers() = 0;
    // Ends the view (its widget goes after the current event): no event is
    // reported after this.
    virtual void dispose() = 0;
};

// The web engine plugin's entry.
class ChatEngine {
public:
    virtual ~ChatEngine() = default;

    // Where the engine writes what it refused or failed (the app's log).
    virtual void setLogger(std::function<void(const QString &line)> logger) = 0;

    // Makes ahead what may be made off the UI thread before the engine's
    // first object. Called at most once, on a worker thread, before any call
    // below but setLogger; the engine works without it.
    virtual void prepare() = 0;
    // Empty when the engine can start; otherwise why not (for the log).
    virtual QString startProblem() = 0;
    // Loads "about:blank" in a hidden page; `done` gets whether that worked
    // (called once, on the UI thread, after that page is gone). The engine
    // starts in the call; the page and the answer each come in a later turn
    // of the event loop, so that the window draws in between. Nothing comes
    // once `context` is gone.
    virtual void probe(QObject *context, std::function<void(bool loaded)> done) = 0;
    virtual ChatView *createView(const ChatViewOptions &options, const ChatViewEvents &events,
                                 QWidget *parent) = 0;
    // Clears the caches of every chat profile (desktop and mobile).
    virtual void clearCaches() = 0;
    // Forgets everything the chat profiles hold (cookies, storage, cache):
    // the signed-in customer changed.
    virtual void dropProfiles() = 0;
};

} // namespace tw

#define TW_CHAT_ENGINE_IID "tidewell.ChatEngine/1"
Q_DECLARE_INTERFACE(tw::ChatEngine, TW_CHAT_ENGINE_IID)
