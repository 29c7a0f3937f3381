#pragma once

// The SaleSmartly page's rules: the chat page in a mobile browser identity,
// no script, no customer data; an error (a load error, or a page still
// loading at the start limit of its view or of a reload) drops the web
// view, two automatic attempts follow after 2 and 4 s, the retry button
// gives a fresh count; the title bar's reload reloads the page while it
// shows. Closing clears the cache.

#include "pages/chat/chat_controller.h"

namespace tw {

class SalesmartlyChatController : public ChatController {
    Q_OBJECT
public:
    static const char *const kMobileUserAgent;

    SalesmartlyChatController(QUrl url, std::function<void()> clearCaches, PageClock *clock,
                              ViewFactory factory, QObject *parent = nullptr);

    ChatLoadingState state() const { return m_state; }

    void start();
    enum class RetryBy { button, automatic };
    void retry(RetryBy by);
    // The title bar's reload action: only while a page is shown.
    void reload();
    void close() override;
    void handleError(const QString &message);

protected:
    void onLoadStarted() override;
    void onLoadFinished(const QUrl &url) override;
    void onLoadError(const QString &type, const QString &description) override;
    bool isStarting() const override { return m_state == ChatLoadingState::loading; }
    void onStartLimit() override { handleError(startLimitMessage()); }

private:
    // A new view opening the chat page, with its start limit.
    void openPage();
    void setState(ChatLoadingState state);

    QUrl m_url;
    std::function<void()> m_clearCaches;
    ChatLoadingState m_state = ChatLoadingState::initial;
    bool m_started = false;
};

} // namespace tw
