/*
 * Joins the web engine to the app: load results go out through the ChatViewEvents callbacks, and a
 * bridge script carries calls both ways. A page's callHandler() passes through ChatBridge::call()
 * to callHandler() here and returns as JSON. The app's runScript() stores its callback under an id
 * in m_pending until settleScript(), a missing bridge or a new load takes it out. m_disposed cuts
 * off these paths once the view is on its way out, and an event filter on the engine's input
 * widget sees keys, clicks and wheel first.
 */
#include "pages/chat/webengine/chat_web_view.h"

#include "pages/chat/chat_web_rules.h"
#include "pages/chat/webengine/chat_bridge.h"
#include "pages/chat/webengine/chat_web_page.h"
#include "pages/chat/webengine/later_turn.h"

#include <QChildEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <memory>

namespace tw {

namespace {

// The script below looks the object up as channel.objects.tidewellBridge, so both names must
// change together.
const QString kBridgeName = QStringLiteral("tidewellBridge");

// window.tidewell.callHandler(name, ...args) answers a promise of the
// handler's result (undefined without a bridge); settle() carries the
// results of the app's scripts back.
QString bridgeScript() {
    // If the resource cannot be read, the script still defines window.tidewell, but QWebChannel is
    // missing, ready resolves to null and callHandler() answers undefined.
    QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString script;
    if (channel.open(QIODevice::ReadOnly))
        script = QString::fromUtf8(channel.readAll());
    // Calls made before the channel is up wait on the ready promise. An empty answer becomes
    // undefined, while {"value":null} becomes null, so a page can tell "no handler" from "no
    // value". A result that JSON cannot express, such as a cyclic object, is sent as a failure
    // with the error's text.
    script += QStringLiteral(R"JS(
(function () {
  if (window.tidewell) return;
  var ready = new Promise(function (resolve) {
    if (!(window.qt && window.qt.webChannelTransport) || typeof QWebChannel !== 'function') {
      resolve(null);
      return;
    }
    new QWebChannel(window.qt.webChannelTransport, function (channel) {
      resolve(channel.objects.tidewellBridge || null);
    });
  });
  function callHandler(name) {
    var args = Array.prototype.slice.call(arguments, 1);
    return ready.then(function (bridge) {
      if (!bridge) return undefined;
      return new Promise(function (resolve) {
        bridge.call(String(name), JSON.stringify(args), function (answer) {
          resolve(answer ? JSON.parse(answer).value : undefined);
        });
      });
    });
  }
  function settle(id, ok, value) {
    var text;
    try { text = JSON.stringify({ ok: ok, value: value === undefined ? null : value }); }
    catch (e) { text = JSON.stringify({ ok: false, value: String(e) }); }
    ready.then(function (bridge) { if (bridge) bridge.scriptDone(id, text); });
  }
  Object.defineProperty(window, 'tidewell', {
    value: Object.freeze({ callHandler: callHandler, settle: settle })
  });
})();
)JS");
    return script;
}

// Names the error's domain and its code, so a missing page reads "HTTP STATUS 404".
QString loadErrorType(const QWebEngineLoadingInfo &info) {
    switch (info.errorDomain()) {
    case QWebEngineLoadingInfo::InternalErrorDomain:
        return QStringLiteral("INTERNAL ") + QString::number(info.errorCode());
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
        return QStringLiteral("CONNECTION ") + QString::number(info.errorCode());
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        return QStringLiteral("CERTIFICATE ") + QString::number(info.errorCode());
    case QWebEngineLoadingInfo::HttpErrorDomain:
        return QStringLiteral("HTTP ") + QString::number(info.errorCode());
    case QWebEngineLoadingInfo::FtpErrorDomain:
        return QStringLiteral("FTP ") + QString::number(info.errorCode());
    case QWebEngineLoadingInfo::DnsErrorDomain:
        return QStringLiteral("DNS ") + QString::number(info.errorCode());
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
        return QStringLiteral("HTTP STATUS ") + QString::number(info.errorCode());
    case QWebEngineLoadingInfo::NoErrorDomain:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

// Plain Esc only: with Shift, Ctrl or another modifier it stays a key for the page.
bool isLeaveKey(const QKeyEvent &key) {
    return key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier;
}

// The keys that follow a focused link or press a focused button.
bool isActivationKey(const QKeyEvent &key) {
    return !key.isAutoRepeat() && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter ||
                                   key.key() == Qt::Key_Space);
}

// Key_Equal is here because plus shares its key on many layouts, where Ctrl and that key zoom in
// without Shift. Further modifiers beside Ctrl do not matter.
bool isZoomKey(const QKeyEvent &key) {
    const bool zoomKey = key.key() == Qt::Key_Plus || key.key() == Qt::Key_Minus ||
                         key.key() == Qt::Key_Equal || key.key() == Qt::Key_0;
    return (key.modifiers() & Qt::ControlModifier) && zoomKey;
}

// Leaves scheme, host and port, so two pages of one site compare equal whatever their paths.
QUrl originOf(const QUrl &url) {
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                        QUrl::RemoveUserInfo);
}

} // namespace

ChatBridge::ChatBridge(ChatWebView *view)
    : QObject(view)
    , m_view(view) {}

// Text that is not a JSON array gives an empty argument list. Undefined turns into "", whereas a
// null answer is a real one and goes back as {"value":null}.
QString ChatBridge::call(const QString &name, const QString &argumentsJson) {
    if (!m_view)
        return {};
    const QJsonArray arguments = QJsonDocument::fromJson(argumentsJson.toUtf8()).array();
    const QJsonValue answer = m_view->callHandler(name, arguments);
    if (answer.isUndefined())
        return {};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("value"), answer}})
                                 .toJson(QJsonDocument::Compact));
}

void ChatBridge::scriptDone(int id, const QString &resultJson) {
    if (m_view)
        m_view->settleScript(id, resultJson);
}

ChatWebView::ChatWebView(QWebEngineProfile *profile, const ChatViewOptions &options,
                         const ChatViewEvents &events, Log log, QWidget *parent)
    : QWebEngineView(parent)
    , m_page(new ChatWebPage(profile, options, log, this))
    , m_bridge(new ChatBridge(this))
    , m_options(options)
    , m_events(events)
    , m_log(std::move(log))
    , m_handlers(options.handlers) {
    setPage(m_page);
    setContextMenuPolicy(Qt::NoContextMenu);
    auto *channel = new QWebChannel(m_page);
    channel->registerObject(kBridgeName, m_bridge);
    m_page->setWebChannel(channel);
    // Injected when the document is created, so the page's own scripts find window.tidewell from
    // the start, and in the main world because that is where they run. Subframes do not get it.
    QWebEngineScript bridge;
    bridge.setName(QStringLiteral("tidewell-bridge"));
    bridge.setSourceCode(bridgeScript());
    bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
    bridge.setWorldId(QWebEngineScript::MainWorld);
    bridge.setRunsOnSubFrames(false);
    m_page->scripts().insert(bridge);

    connect(m_page, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo &info) {
                if (m_disposed)
                    return;
                switch (info.status()) {
                case QWebEngineLoadingInfo::LoadStartedStatus:
                    // The scripts ran in the old document and can no longer settle. Their
                    // callbacks fail before loadStarted is reported, so the app hears of the old
                    // page first.
                    failPending(QStringLiteral("the page was replaced"));
                    if (m_events.loadStarted)
                        m_events.loadStarted();
                    break;
                case QWebEngineLoadingInfo::LoadSucceededStatus:
                    if (m_events.loadFinished)
                        m_events.loadFinished(info.url());
                    break;
                case QWebEngineLoadingInfo::LoadFailedStatus:
                    if (m_events.loadError)
                        m_events.loadError(loadErrorType(info), info.errorString());
                    break;
                // A stopped load is neither a success nor an error, so no event goes out.
                case QWebEngineLoadingInfo::LoadStoppedStatus:
                    break;
                }
            });
    // A dead render process can end no script and may report no load error, so waiting scripts
    // fail here and the app gets a load error of type PROCESS. For code 9 its text is "the page's
    // process ended (9)".
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus, int code) {
                if (m_disposed)
                    return;
                failPending(QStringLiteral("the page's process ended"));
                if (m_events.loadError)
                    m_events.loadError(QStringLiteral("PROCESS"),
                                       QStringLiteral("the page's process ended (") +
                                           QString::number(code) + QLatin1Char(')'));
            });
}

ChatWebView::~ChatWebView() {
    // Set first, so that whatever the engine reports while the page is deleted returns early. The
    // waiting callbacks are dropped without being called.
    m_disposed = true;
    m_pending->clear();
    // The engine answers the page's unanswered script calls, and may report
    // its load, as the page goes; the page goes here, while everything those
    // reach is still alive, not after it with the view's children.
    delete std::exchange(m_page, nullptr);
}

void ChatWebView::load(const QUrl &url) {
    // Stored before the early returns: the waiting first load reads it, and showsAppPage()
    // compares against it. With load(A) and load(B) in the same turn, only B is loaded.
    m_appPage = url;
    if (m_firstLoadWaits)
        return; // it loads the latest address
    if (m_loadedBefore) {
        m_page->load(url);
        return;
    }
    // The first load makes the engine's page, tens of milliseconds on the UI
    // thread: in a turn after the view's own making and first drawing.
    m_firstLoadWaits = true;
    inLaterTurn(this, [this] {
        m_firstLoadWaits = false;
        m_loadedBefore = true;
        // The view may have been disposed between load() and this turn.
        if (!m_disposed)
            m_page->load(m_appPage);
    });
}

void ChatWebView::reload() {
    // While the first load waits there is no page to reload, and that load will fetch the address
    // anyway.
    if (!m_firstLoadWaits)
        m_page->triggerAction(QWebEnginePage::Reload);
}

// Tells whether the page now shown is the one the app asked for, also after redirects or links
// within its origin. Pages of the about scheme have no host, so their origins would all be equal;
// those are compared by the whole address.
bool ChatWebView::showsAppPage() const {
    const QUrl shownUrl = m_page->url();
    if (m_appPage.scheme() == QLatin1String("about"))
        return shownUrl == m_appPage;
    return originOf(shownUrl) == originOf(m_appPage);
}

QJsonValue ChatWebView::callHandler(const QString &name, const QJsonArray &arguments) {
    if (m_disposed || !m_handlers.contains(name)) {
        // An unknown name is whatever the page sent, of any length, so the log takes its first 64
        // characters. A name that passes this check is one the app registered.
        m_log(QStringLiteral("chat: no handler ") + name.left(64));
        return QJsonValue(QJsonValue::Undefined);
    }
    if (!showsAppPage()) {
        m_log(QStringLiteral("chat: ignored ") + name +
              QStringLiteral(" from a page that is not the chat"));
        return QJsonValue(QJsonValue::Undefined);
    }
    if (!m_events.handlerCalled)
        return QJsonValue(QJsonValue::Undefined);
    return m_events.handlerCalled(name, arguments);
}

// The body is placed inside an async function, so it can use await and its return value is the
// result. The callback runs at most once, because whoever answers takes it out of m_pending first;
// after dispose() it is not run at all.
void ChatWebView::runScript(const QString &body, std::function<void(const ScriptResult &)> done) {
    if (m_disposed)
        return;
    // Ids only grow, so a late answer from an earlier script cannot reach the callback of a newer
    // one.
    const int id = ++m_lastScript;
    m_pending->insert(id, std::move(done));
    const QString n = QString::number(id);
    const QString script =
        QStringLiteral("(function () {\n  if (!window.tidewell) return false;\n"
                       "  (async function () {\n") +
        body + QStringLiteral("\n  })().then(function (v) { window.tidewell.settle(") + n +
        QStringLiteral(", true, v); }, function (e) { window.tidewell.settle(") + n +
        QStringLiteral(", false, String(e && e.message ? e.message : e)); });\n"
                       "  return true;\n})();");
    // The engine may answer while the view is being destroyed or after it, so the lambda holds
    // neither the view nor the map, just a weak reference that then fails to lock.
    const std::weak_ptr<PendingScripts> pending = m_pending;
    m_page->runJavaScript(
        script, QWebEngineScript::MainWorld, [pending, id](const QVariant &started) {
            const std::shared_ptr<PendingScripts> waiting = pending.lock();
            // True means the script has started under the bridge; its result comes later through
            // settleScript().
            if (!waiting || started.toBool())
                return;
            // The page had no bridge (a page that failed, or not ours).
            const auto done = waiting->take(id);
            if (done)
                done(ScriptResult{false, {}, QStringLiteral("the page has no script bridge")});
        });
}

void ChatWebView::settleScript(int id, const QString &json) {
    // A page of another origin cannot settle the app's scripts, even with a valid id; the entry
    // stays and fails at the next load.
    if (m_disposed || !showsAppPage())
        return;
    // An unknown or already settled id yields an empty function.
    const auto done = m_pending->take(id);
    if (!done)
        return;
    const QJsonObject result = QJsonDocument::fromJson(json.toUtf8()).object();
    ScriptResult r;
    // A missing or malformed "ok" reads as false, so unreadable text ends as a failure with an
    // empty error.
    r.ok = result.value(QStringLiteral("ok")).toBool();
    if (r.ok)
        r.value = result.value(QStringLiteral("value"));
    else
        r.error = result.value(QStringLiteral("value")).toString();
    done(r);
}

void ChatWebView::failPending(const QString &why) {
    // The map is emptied before any callback runs. A callback may call runScript() again; the new
    // entry lands in the fresh map, is not failed with the old ones and does not disturb this
    // loop.
    const PendingScripts pending = std::exchange(*m_pending, {});
    for (const auto &done : pending)
        if (done)
            done(ScriptResult{false, {}, why});
}

void ChatWebView::removeHandlers() {
    m_handlers.clear();
}

void ChatWebView::dispose() {
    if (m_disposed)
        return;
    // Repeated calls end at the check above. The callbacks are dropped uncalled, the view
    // disappears at once, and its deletion waits for the event loop, so this can be called from
    // within one of the view's own events.
    m_disposed = true;
    m_handlers.clear();
    m_pending->clear();
    hide();
    deleteLater();
}

void ChatWebView::noteCustomerInput() {
    // None while the view is being destroyed.
    if (m_page)
        m_page->noteCustomerInput();
}

void ChatWebView::childEvent(QChildEvent *event) {
    QWebEngineView::childEvent(event);
    // The engine's input widget (the focus proxy) is a child made later.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
}

// Returning true keeps an event from the engine's widget. Clicks, taps and activating keys are
// merely noted and travel on, so the input is recorded before the navigation it causes is judged.
bool ChatWebView::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The left and middle buttons can follow a link; a right click does not count as input.
        if (static_cast<QMouseEvent *>(event)->button() & (Qt::LeftButton | Qt::MiddleButton))
            noteCustomerInput();
        break;
    case QEvent::TouchEnd:
        noteCustomerInput();
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        // The release of Esc is swallowed too, or the page would get a release without its press,
        // but just the press is sent upwards.
        if (event->type() != QEvent::ShortcutOverride && isLeaveKey(*key)) {
            // Esc leaves the page, as Alt+Left does, even while the web view
            // has the focus: it goes up to the view's holders as a key the
            // view ignored, and the page inside never sees it.
            if (event->type() == QEvent::KeyPress && parentWidget()) {
                // sendEvent() does not take ownership, so the copy is held here and freed after
                // the parent has handled it.
                const std::unique_ptr<QEvent> up(event->clone());
                QCoreApplication::sendEvent(parentWidget(), up.get());
            }
            event->accept();
            return true;
        }
        // Counted on the press alone, so one keystroke is one input; a held key's repeats do not
        // count either.
        if (event->type() == QEvent::KeyPress && isActivationKey(*key))
            noteCustomerInput();
        // Stopped at the shortcut stage as well as at the press, since either could lead to a
        // zoom. The release changes nothing and passes.
        if (event->type() != QEvent::KeyRelease && m_options.fixedZoom && isZoomKey(*key))
            return true;
        break;
    }
    case QEvent::Wheel:
        // Ctrl with the wheel is the browser's zoom gesture; plain scrolling goes through.
        if (m_options.fixedZoom &&
            (static_cast<QInputEvent *>(event)->modifiers() & Qt::ControlModifier))
            return true;
        break;
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, event);
}

} // namespace tw
