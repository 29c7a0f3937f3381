#pragma once

// The Chatwoot chat view's rules: a blank page into which the setup script
// builds the chat; a cover until the ready call; errors over the web view
// (which stays) with reloads after 2 and 4 s; "onError" from the script also
// goes to the page, which replaces the whole chat view. A chat not ready
// within the start limit of its attempt ends in the same error, but without
// its view, which may never answer again: the next attempt makes a new one.
// Closing removes the handlers and keeps the cache.

#include "pages/chat/chat_controller.h"
#include "pages/chat/chat_scripts.h"

namespace tw {

class ChatwootChatController : public ChatController {
    Q_OBJECT
public:
    struct Setup {
        QString baseUrl;
        QString websiteToken;
        OrderedTexts customer;
    };

    ChatwootChatController(Setup setup, PageClock *clock, ViewFactory factory,
                           QObject *parent = nullptr);

    bool isLoading() const { return m_loading; }

    void start();
    // The retry button and the automatic retries: the count is not reset;
    // the view reloads, or a new one comes when the start limit dropped it.
    void retry();
    void close() override;
    void handleError(const QString &message);

signals:
    // The script's own failure, for the page-level error.
    void pageError(const QString &message);

protected:
    QStringList handlers() const override;
    QJsonValue handle(const QString &name, const QJsonArray &arguments) override;
    void onLoadFinished(const QUrl &url) override;
    void onLoadError(const QString &type, const QString &description) override;
    bool isStarting() const override { return m_loading; }
    void onStartLimit() override;

private:
    void setReady();

    Setup m_setup;
    bool m_loading = true;
    bool m_started = false;
};

} // namespace tw
