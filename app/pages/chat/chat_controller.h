#pragma once

// What the three chat controllers share: the web view they make (through the
// page's factory) and drop, the start limit of each attempt, the count of
// automatic retries with their 2 s x count delays on the page's clock, the
// error text and the closing of the page. Each provider's rules live in its
// own controller.

#include "pages/chat/chat_view.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace tw {

class PageClock;

// The load state of a chat view.
enum class ChatLoadingState { initial, loading, loaded, error };
// "ChatLoadingState.loading"; `prefix` names the page's own enumeration
// ("LoadingState" on the SaleSmartly page).
QString chatLoadingStateText(ChatLoadingState state,
                             const QString &prefix = QStringLiteral("ChatLoadingState"));

class ChatController : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRetries = 3;
    // An attempt whose chat has not started this long after it began ends in
    // the error, whatever its view reported or failed to report.
    static constexpr int kStartLimitSeconds = 30;
    // Makes a view that answers `handlers`; the controller loads it.
    using ViewFactory =
        std::function<ChatView *(const QStringList &handlers, const ChatViewEvents &events)>;

    ChatController(PageClock *clock, ViewFactory factory, QObject *parent = nullptr);
    ~ChatController() override;

    // None once its widget is gone (a view dies with its widget's parent).
    ChatView *view() const { return m_viewWidget ? m_view : nullptr; }
    std::optional<QString> errorMessage() const { return m_error; }
    // The error text as shown: "加载失败" when there is none.
    QString shownError() const;
    int retryCount() const { return m_retryCount; }
    // "重试 (n/3)" while the retry button shows.
    std::optional<QString> retryButtonText() const;
    bool isClosed() const { return m_closed; }

    // The page is leaving: later events, delays and answers change nothing.
    virtual void close();

signals:
    void changed();
    // The old view is gone (disposed); view() is the new one or none.
    void viewChanged();
    // The chat is ready (the page redraws).
    void loaded();

protected:
    virtual QStringList handlers() const { return {}; }
    virtual QJsonValue handle(const QString &name, const QJsonArray &arguments);
    virtual void onLoadStarted() {}
    virtual void onLoadFinished(const QUrl &url) = 0;
    virtual void onLoadError(const QString &type, const QString &description) = 0;

    // Makes a fresh view (dropping the old one) and loads `url` in it.
    void createView(const QUrl &url);
    void dropView();
    // Runs on the current view; `done` runs only while that view is still
    // the current one and the page is open.
    void runScript(const QString &body, std::function<void(const ScriptResult &)> done);
    // While fewer than three retries were made: counts one more and runs
    // `action` count x 2 s later, unless the page has closed by then.
    void scheduleRetry(std::function<void()> action);
    // An attempt begins (a new view, or a reload): unless another one has
    // begun or the chat has stopped starting (isStarting) by then,
    // onStartLimit runs kStartLimitSeconds later.
    void limitStart();
    virtual bool isStarting() const = 0;
    virtual void onStartLimit() = 0;
    // "加载失败: 客服在 30 秒内没有启动".
    static QString startLimitMessage();

    PageClock *clock() const { return m_clock; }
    void setError(const std::optional<QString> &error) { m_error = error; }
    void setRetryCount(int count) { m_retryCount = count; }
    // Whether `generation` still names the current view.
    bool isCurrent(quint64 generation) const { return !m_closed && generation == m_generation; }
    quint64 generation() const { return m_generation; }

private:
    PageClock *m_clock;
    ViewFactory m_factory;
    ChatView *m_view = nullptr;
    QPointer<QObject> m_viewWidget;
    quint64 m_generation = 0;
    quint64 m_attempt = 0;
    std::optional<QString> m_error;
    int m_retryCount = 0;
    bool m_closed = false;
};

} // namespace tw
