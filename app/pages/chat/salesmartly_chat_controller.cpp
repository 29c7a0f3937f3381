/*
 * Keeps one address open in a web view, with a load state and retries. A finished load alone
 * counts as loaded; no script is asked. setState() drops the view on error and opens the page
 * again on leaving error, so retry() only has to change the state. An attempt gets its start limit
 * from openPage() or, for a reload, from onLoadStarted().
 */
#include "pages/chat/salesmartly_chat_controller.h"

#include "log/common_print.h"

#include <QPointer>

namespace tw {

// Names Safari on an iPhone. The pieces join into one string, so the spaces at their ends count.
const char *const SalesmartlyChatController::kMobileUserAgent =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 14_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
    "Gecko) Version/14.0 Mobile/15E148 Safari/604.1";

SalesmartlyChatController::SalesmartlyChatController(QUrl url, std::function<void()> clearCaches,
                                                     PageClock *clock, ViewFactory factory,
                                                     QObject *parent)
    : ChatController(clock, std::move(factory), parent)
    , m_url(std::move(url))
    , m_clearCaches(std::move(clearCaches)) {}

void SalesmartlyChatController::setState(ChatLoadingState state) {
    const ChatLoadingState old = m_state;
    m_state = state;
    if (state == ChatLoadingState::error)
        dropView();
    else if (old == ChatLoadingState::error)
        openPage();
    emit changed();
}

void SalesmartlyChatController::openPage() {
    createView(m_url);
    limitStart();
}

void SalesmartlyChatController::start() {
    if (isClosed() || m_started)
        return;
    m_started = true;
    // Leaving the initial state opens nothing in setState(), so the first page is opened here.
    openPage();
    setError(std::nullopt);
    setState(ChatLoadingState::loading);
}

void SalesmartlyChatController::handleError(const QString &message) {
    if (isClosed())
        return;
    commonPrint().log(QStringLiteral("chat: ") + message);
    setError(message);
    // Counted before the redraw: the button names the attempt it starts.
    QPointer<SalesmartlyChatController> self(this);
    scheduleRetry([self] {
        if (self)
            self->retry(RetryBy::automatic);
    });
    setState(ChatLoadingState::error);
}

void SalesmartlyChatController::retry(RetryBy by) {
    if (isClosed() || retryCount() >= kMaxRetries)
        return;
    // An automatic attempt keeps the count, so failures in a row add up; the button starts again
    // from 0.
    if (by == RetryBy::button)
        setRetryCount(0);
    setError(std::nullopt);
    // Leaving the error state makes a new view, which opens the page itself.
    setState(ChatLoadingState::loading);
}

void SalesmartlyChatController::reload() {
    // In the error state the view has been dropped, so nothing happens. Otherwise the state
    // follows once the view reports the new load.
    if (!isClosed() && view())
        view()->reload();
}

void SalesmartlyChatController::close() {
    if (isClosed())
        return;
    ChatController::close();
    if (m_clearCaches)
        m_clearCaches();
}

void SalesmartlyChatController::onLoadStarted() {
    // A reload, or the page's own navigation: an attempt of its own.
    if (m_state != ChatLoadingState::loading) {
        setState(ChatLoadingState::loading);
        // A load reported while already loading does not get here and keeps the limit that
        // openPage() set.
        limitStart();
    }
}

void SalesmartlyChatController::onLoadFinished(const QUrl &) {
    setState(ChatLoadingState::loaded);
}

void SalesmartlyChatController::onLoadError(const QString &type, const QString &description) {
    handleError(QStringLiteral("加载错误 (") + type + QStringLiteral("): ") + description);
}

} // namespace tw
