#pragma once

// The Chatwoot chat page: a blank page into which the SDK is loaded with the
// website token and the customer's record; a page-level error (from the
// script's "onError") whose Retry makes a new chat view.

#include "models/panel_records.h"
#include "pages/chat/chat_page.h"

#include <optional>

namespace tw {

class ChatLayers;
class ChatwootChatController;

class ChatwootCustomerServicePage : public ChatPage {
    Q_OBJECT
public:
    ChatwootCustomerServicePage(const ChatPage::Parts &parts, QString baseUrl, QString websiteToken,
                                std::optional<UserInfo> userInfo,
                                std::optional<SubscribeInfo> subscribeInfo,
                                QWidget *parent = nullptr);
    ~ChatwootCustomerServicePage() override;

    std::optional<QString> errorMessage() const { return m_errorMessage; }
    ChatwootChatController *chatController() const { return m_controller; }
    ChatLayers *chatLayers() const { return m_layers; }
    QWidget *errorView() const { return m_error; }

    // The page-level Retry: a new chat view from the start.
    void retryPage();

protected:
    void render() override;
    void dropChat() override;

private:
    void makeChat();
    void renderChat();

    QString m_baseUrl;
    QString m_websiteToken;
    std::optional<UserInfo> m_userInfo;
    std::optional<SubscribeInfo> m_subscribeInfo;
    std::optional<QString> m_errorMessage;
    QWidget *m_chat = nullptr;
    ChatLayers *m_layers = nullptr;
    ChatwootChatController *m_controller = nullptr;
    QWidget *m_error = nullptr;
};

} // namespace tw
