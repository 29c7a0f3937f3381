#pragma once

// The Crisp chat view's rules: the embed page loads, the app probes whether
// Crisp already runs, otherwise injects the setup script and then probes once
// a second until Crisp has started; a failure the script recorded, or no
// start within the start limit of the view's making (whatever the view did
// meanwhile), is an error like a load error. An error drops the web view; automatic
// attempts follow after 2, 4 and 6 s, the retry button starts a fresh count.
// Closing removes the handlers and clears the cache.

#include "pages/chat/chat_controller.h"
#include "pages/chat/chat_scripts.h"

namespace tw {

class CrispChatController : public ChatController {
    Q_OBJECT
public:
    struct Setup {
        CrispCustomer customer;
        QUrl embedUrl;
        QUrl clientScriptUrl;
        // Clears every chat cache (run once when the page closes).
        std::function<void()> clearCaches;
    };

    CrispChatController(Setup setup, PageClock *clock, ViewFactory factory,
                        QObject *parent = nullptr);

    ChatLoadingState state() const { return m_state; }
    bool isWebViewInitialized() const { return m_initialized; }

    // Runs when the view first shows: makes the web view and starts loading.
    void start();
    // The retry button.
    void retry();
    void close() override;

    void initWebView();
    void handleError(const QString &message);

signals:
    void agentMessage(const QString &text);

protected:
    QStringList handlers() const override;
    QJsonValue handle(const QString &name, const QJsonArray &arguments) override;
    void onLoadFinished(const QUrl &url) override;
    void onLoadError(const QString &type, const QString &description) override;
    bool isStarting() const override { return m_state == ChatLoadingState::loading; }
    void onStartLimit() override { handleError(startLimitMessage()); }

private:
    void setState(ChatLoadingState state);
    void setLoaded();
    // A new view loading the embed page, with its start limit.
    void loadEmbedPage();
    void watchStart(quint64 generation);

    Setup m_setup;
    ChatLoadingState m_state = ChatLoadingState::initial;
    bool m_initialized = false;
    bool m_started = false;
};

} // namespace tw
