/*
 * Manages one web view at a time and ignores late callbacks by comparing numbers instead of
 * cancelling them. Each view's events carry the generation they were made with, and creating or
 * dropping a view raises it. Start limits use a separate attempt count, since a reload begins a
 * new attempt in the same view. Subclasses supply the reactions to loading, errors and the start
 * limit; closing makes the pending callbacks do nothing.
 */
#include "pages/chat/chat_controller.h"

#include "common/page_clock.h"
#include "log/common_print.h"

#include <QPointer>

namespace tw {

QString chatLoadingStateText(ChatLoadingState state, const QString &prefix) {
    switch (state) {
    case ChatLoadingState::initial:
        return prefix + QStringLiteral(".initial");
    case ChatLoadingState::loading:
        return prefix + QStringLiteral(".loading");
    case ChatLoadingState::loaded:
        return prefix + QStringLiteral(".loaded");
    case ChatLoadingState::error:
        return prefix + QStringLiteral(".error");
    }
    return prefix;
}

ChatController::ChatController(PageClock *clock, ViewFactory factory, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_factory(std::move(factory)) {}

ChatController::~ChatController() {
    // view() gives null once the widget is gone, so a view that died with its parent isn't
    // disposed again.
    if (ChatView *current = view())
        current->dispose();
}

QString ChatController::shownError() const {
    return m_error && !m_error->isEmpty() ? *m_error : QStringLiteral("加载失败");
}

std::optional<QString> ChatController::retryButtonText() const {
    // With no retries made the text reads 1/3; after three there is none.
    if (m_retryCount >= kMaxRetries)
        return std::nullopt;
    return QStringLiteral("重试 (") + QString::number(m_retryCount + 1) + QLatin1Char('/') +
           QString::number(kMaxRetries) + QLatin1Char(')');
}

void ChatController::close() {
    // The view is kept until it is dropped or the controller is destroyed; the flag alone silences
    // its events.
    m_closed = true;
}

QJsonValue ChatController::handle(const QString &, const QJsonArray &) {
    return QJsonValue();
}

void ChatController::createView(const QUrl &url) {
    // Comes before the guard, so the old view goes even when no new one can be made.
    dropView();
    if (!m_factory || m_closed)
        return;
    // Raised before the factory runs, so events sent during construction already count as current.
    const quint64 generation = ++m_generation;
    QPointer<ChatController> self(this);
    ChatViewEvents events;
    events.loadStarted = [self, generation] {
        if (self && self->isCurrent(generation))
            self->onLoadStarted();
    };
    events.loadFinished = [self, generation](const QUrl &loaded) {
        if (self && self->isCurrent(generation))
            self->onLoadFinished(loaded);
    };
    events.loadError = [self, generation](const QString &type, const QString &description) {
        if (self && self->isCurrent(generation))
            self->onLoadError(type, description);
    };
    events.handlerCalled = [self, generation](const QString &name,
                                              const QJsonArray &arguments) -> QJsonValue {
        if (!self || !self->isCurrent(generation))
            return QJsonValue();
        return self->handle(name, arguments);
    };
    m_view = m_factory(handlers(), events);
    m_viewWidget = m_view ? m_view->lifetime() : nullptr;
    if (!m_view) {
        commonPrint().log(QStringLiteral("chat: no web view could be made"));
        return;
    }
    // Loading starts only after the view is stored, so an event fired from within load finds it
    // through view().
    m_view->load(url);
    emit viewChanged();
}

void ChatController::dropView() {
    if (!m_view)
        return;
    // The number is raised and the pointers cleared before dispose, so events from the dying view
    // are ignored and view() no longer returns it.
    ++m_generation;
    ChatView *old = view();
    m_view = nullptr;
    m_viewWidget = nullptr;
    if (old)
        old->dispose();
    emit viewChanged();
}

void ChatController::runScript(const QString &body,
                               std::function<void(const ScriptResult &)> done) {
    // Without a view, `done` is not called at all.
    if (!view())
        return;
    QPointer<ChatController> self(this);
    const quint64 generation = m_generation;
    m_view->runScript(body, [self, generation, done](const ScriptResult &result) {
        if (self && self->isCurrent(generation))
            done(result);
    });
}

void ChatController::limitStart() {
    // Outdates the timers of earlier attempts; they still fire but find a different number.
    const quint64 attempt = ++m_attempt;
    QPointer<ChatController> self(this);
    m_clock->after(std::chrono::seconds(kStartLimitSeconds), [self, attempt] {
        if (self && !self->m_closed && attempt == self->m_attempt && self->isStarting())
            self->onStartLimit();
    });
}

QString ChatController::startLimitMessage() {
    return QStringLiteral("加载失败: 客服在 ") + QString::number(kStartLimitSeconds) +
           QStringLiteral(" 秒内没有启动");
}

void ChatController::scheduleRetry(std::function<void()> action) {
    if (m_retryCount >= kMaxRetries)
        return;
    // Counted when scheduled, not when run, so the waits are 2, 4 and 6 seconds and a fourth call
    // does nothing.
    ++m_retryCount;
    QPointer<ChatController> self(this);
    m_clock->after(std::chrono::seconds(2 * m_retryCount), [self, action] {
        if (self && !self->isClosed())
            action();
    });
}

} // namespace tw
