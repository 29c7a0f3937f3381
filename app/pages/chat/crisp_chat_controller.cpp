/*
 * Drives the Crisp view from page load to running chat, and back through error and retry. A
 * finished load leads to a probe, then if needed to the setup script and a probe each second; a
 * probe that finds Crisp started, or the page's own onLoad call, ends in setLoaded(), a failure in
 * handleError(). Views are made and dropped inside setState(), so m_state must not be assigned
 * directly. The generation number taken at load time ties the delayed probes to the view that
 * loaded.
 */
#include "pages/chat/crisp_chat_controller.h"

#include "common/page_clock.h"
#include "log/common_print.h"

#include <QJsonObject>
#include <QPointer>

#include <chrono>

namespace tw {

namespace {

const QString kLoadFailed = QStringLiteral("加载失败: ");

struct Probe {
    bool started = false;
    QString failure;
};

// The script may answer a plain bool or an object with "started" and "failure". Anything else
// becomes an empty object, which reads as not started and without failure, so the watch goes on.
Probe readProbe(const QJsonValue &value) {
    if (value.isBool())
        return {value.toBool(), {}};
    const QJsonObject o = value.toObject();
    return {o.value(QStringLiteral("started")).toBool(),
            o.value(QStringLiteral("failure")).toString()};
}

} // namespace

CrispChatController::CrispChatController(Setup setup, PageClock *clock, ViewFactory factory,
                                         QObject *parent)
    : ChatController(clock, std::move(factory), parent)
    , m_setup(std::move(setup)) {}

QStringList CrispChatController::handlers() const {
    return {QStringLiteral("UploadInfo"), QStringLiteral("onLoad"),
            QStringLiteral("onAgentMessage")};
}

void CrispChatController::start() {
    if (isClosed() || m_started)
        return;
    m_started = true;
    // setState() makes a view only when it leaves the error state, so the first one is made here.
    loadEmbedPage();
    initWebView();
}

void CrispChatController::loadEmbedPage() {
    createView(m_setup.embedUrl);
    limitStart();
}

void CrispChatController::setState(ChatLoadingState state) {
    // The old state decides: error to loading makes a new view, loading to loading only emits
    // changed().
    const ChatLoadingState old = m_state;
    m_state = state;
    if (state == ChatLoadingState::error)
        dropView();
    else if (old == ChatLoadingState::error)
        loadEmbedPage();
    emit changed();
}

void CrispChatController::initWebView() {
    if (isClosed() || m_initialized)
        return;
    setError(std::nullopt);
    setState(ChatLoadingState::loading);
    m_initialized = true;
}

void CrispChatController::handleError(const QString &message) {
    if (isClosed())
        return;
    commonPrint().log(QStringLiteral("chat: ") + message);
    setError(message);
    m_initialized = false;
    // Counted before the redraw: the button names the attempt it starts.
    QPointer<CrispChatController> self(this);
    scheduleRetry([self] {
        if (self)
            self->initWebView();
    });
    setState(ChatLoadingState::error);
}

void CrispChatController::retry() {
    if (isClosed() || retryCount() >= kMaxRetries)
        return;
    setRetryCount(0);
    setError(std::nullopt);
    setState(ChatLoadingState::loading);
    m_initialized = false;
    // The state is already loading, so no second view is made. This sets m_initialized again, and
    // an automatic attempt that still arrives then does nothing.
    initWebView();
}

void CrispChatController::close() {
    if (isClosed())
        return;
    if (view())
        view()->removeHandlers();
    ChatController::close();
    // The cache goes with the page: the next customer starts clean.
    if (m_setup.clearCaches)
        m_setup.clearCaches();
}

void CrispChatController::setLoaded() {
    // Both onLoad and a probe may report the start, so the second report is ignored. In the error
    // state a late one must not pass: leaving that state would load the page again.
    if (m_state == ChatLoadingState::loaded || m_state == ChatLoadingState::error)
        return;
    setState(ChatLoadingState::loaded);
    emit loaded();
}

QJsonValue CrispChatController::handle(const QString &name, const QJsonArray &arguments) {
    if (name == QLatin1String("UploadInfo"))
        return crispUploadInfo(m_setup.customer);
    if (name == QLatin1String("onLoad")) {
        setLoaded();
    } else if (name == QLatin1String("onAgentMessage") && !arguments.isEmpty()) {
        const QJsonValue first = arguments.first();
        emit agentMessage(first.isString() ? first.toString() : first.toVariant().toString());
    }
    return QJsonValue();
}

void CrispChatController::onLoadFinished(const QUrl &) {
    const quint64 current = generation();
    QPointer<CrispChatController> self(this);
    runScript(crispProbeScript(), [self, current](const ScriptResult &probe) {
        if (!probe.ok) {
            self->handleError(kLoadFailed + probe.error);
            return;
        }
        if (readProbe(probe.value).started) {
            self->setLoaded();
            return;
        }
        const QString setupScript =
            crispSetupScript(self->m_setup.customer, self->m_setup.clientScriptUrl.toString());
        self->runScript(setupScript, [self, current](const ScriptResult &setup) {
            if (!setup.ok) {
                self->handleError(kLoadFailed + setup.error);
                return;
            }
            // The script having run does not mean that Crisp runs, so the state stays at loading
            // until a probe or onLoad says so.
            self->watchStart(current);
        });
    });
}

// Crisp's own script may fail inside the page, where nobody sees it; asking
// once a second notices that well before the start limit.
void CrispChatController::watchStart(quint64 current) {
    QPointer<CrispChatController> self(this);
    clock()->after(std::chrono::seconds(1), [self, current] {
        if (!self || !self->isCurrent(current) || self->m_state != ChatLoadingState::loading)
            return;
        self->runScript(crispProbeScript(), [self, current](const ScriptResult &probe) {
            // onLoad may have come while the probe ran.
            if (self->m_state != ChatLoadingState::loading)
                return;
            if (!probe.ok) {
                self->handleError(kLoadFailed + probe.error);
                return;
            }
            // Started wins over a recorded failure; with neither, the next probe follows a second
            // later. If Crisp starts 2.5 s into the watch, the probes near 1 and 2 s find nothing
            // and the one near 3 s sets loaded.
            const Probe p = readProbe(probe.value);
            if (p.started)
                self->setLoaded();
            else if (!p.failure.isEmpty())
                self->handleError(kLoadFailed + p.failure);
            else
                self->watchStart(current);
        });
    });
}

void CrispChatController::onLoadError(const QString &type, const QString &description) {
    handleError(QStringLiteral("加载错误 (") + type + QStringLiteral("): ") + description);
}

} // namespace tw
