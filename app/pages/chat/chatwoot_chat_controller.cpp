/*
 * Runs one Chatwoot chat from blank page to ready or failed. Loading about:blank leads to
 * onLoadFinished, which probes the page and injects the setup script; the script then reports back
 * through handle. Failures of loading, script or time limit meet in handleError, which schedules a
 * retry that goes through the same path again.
 */
#include "pages/chat/chatwoot_chat_controller.h"

#include "log/common_print.h"

#include <QPointer>

namespace tw {

ChatwootChatController::ChatwootChatController(Setup setup, PageClock *clock, ViewFactory factory,
                                               QObject *parent)
    : ChatController(clock, std::move(factory), parent)
    , m_setup(std::move(setup)) {}

QStringList ChatwootChatController::handlers() const {
    return {QStringLiteral("onLoad"), QStringLiteral("onError"), QStringLiteral("onChatwootReady")};
}

void ChatwootChatController::start() {
    if (isClosed() || m_started)
        return;
    // A second start is ignored; later attempts come through retry.
    m_started = true;
    createView(QUrl(QStringLiteral("about:blank")));
    limitStart();
}

void ChatwootChatController::onStartLimit() {
    // Dropped first, so that retry finds no view and creates a new one instead of reloading one
    // that hangs.
    dropView();
    handleError(startLimitMessage());
}

void ChatwootChatController::setReady() {
    // onLoad, onChatwootReady and the probe can each report readiness; only the first in an
    // attempt emits the signals.
    if (!m_loading)
        return;
    m_loading = false;
    emit changed();
    emit loaded();
}

void ChatwootChatController::handleError(const QString &message) {
    if (isClosed())
        return;
    commonPrint().log(QStringLiteral("chat: ") + message);
    setError(message);
    m_loading = false;
    // Counted before the redraw: the button names the attempt it starts.
    QPointer<ChatwootChatController> self(this);
    scheduleRetry([self] {
        if (self)
            self->retry();
    });
    emit changed();
}

void ChatwootChatController::retry() {
    // Both the button and the timer come through here, so the limit holds for the two together.
    if (isClosed() || retryCount() >= kMaxRetries)
        return;
    setError(std::nullopt);
    m_loading = true;
    emit changed();
    if (view())
        view()->reload();
    else
        createView(QUrl(QStringLiteral("about:blank")));
    limitStart();
}

void ChatwootChatController::close() {
    if (isClosed())
        return;
    // Done before the base class closes, while the view can still be reached.
    if (view())
        view()->removeHandlers();
    ChatController::close();
}

QJsonValue ChatwootChatController::handle(const QString &name, const QJsonArray &arguments) {
    if (name == QLatin1String("onLoad") || name == QLatin1String("onChatwootReady")) {
        setReady();
    } else if (name == QLatin1String("onError") && !arguments.isEmpty()) {
        const QJsonValue first = arguments.first();
        const QString message = first.isString() ? first.toString() : first.toVariant().toString();
        // The error state is set before pageError goes out, because the page answers that signal
        // by replacing the chat view.
        handleError(message);
        emit pageError(message);
    }
    return QJsonValue();
}

void ChatwootChatController::onLoadFinished(const QUrl &) {
    QPointer<ChatwootChatController> self(this);
    runScript(chatwootProbeScript(), [self](const ScriptResult &probe) {
        if (!probe.ok) {
            self->handleError(QStringLiteral("加载失败: ") + probe.error);
            return;
        }
        if (probe.value.toBool()) {
            self->setReady();
            return;
        }
        const QString setupScript = chatwootSetupScript(
            self->m_setup.baseUrl, self->m_setup.websiteToken, self->m_setup.customer);
        // Success here means only that the script ran; the cover stays until a ready call arrives
        // or the start limit ends the attempt.
        self->runScript(setupScript, [self](const ScriptResult &setup) {
            if (!setup.ok)
                self->handleError(QStringLiteral("加载失败: ") + setup.error);
        });
    });
}

void ChatwootChatController::onLoadError(const QString &type, const QString &description) {
    handleError(QStringLiteral("网络错误 (") + type + QStringLiteral("): ") + description);
}

} // namespace tw
