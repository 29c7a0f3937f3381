#pragma once

// The SaleSmartly chat page: the configured chat page in a mobile browser
// identity, with a reload action in the title bar.

#include "pages/chat/chat_page.h"

namespace tw {

class ChatLayers;
class IconButton;
class SalesmartlyChatController;

class SalesmartlyCustomerServicePage : public ChatPage {
    Q_OBJECT
public:
    SalesmartlyCustomerServicePage(const ChatPage::Parts &parts, QString url,
                                   QWidget *parent = nullptr);
    ~SalesmartlyCustomerServicePage() override;

    SalesmartlyChatController *chatController() const { return m_controller; }
    ChatLayers *chatLayers() const { return m_layers; }
    IconButton *reloadButton() const { return m_reload; }

protected:
    void render() override;
    void dropChat() override;
    void showEvent(QShowEvent *event) override;

private:
    void makeChat();
    void renderChat();

    QString m_url;
    QWidget *m_chat = nullptr;
    ChatLayers *m_layers = nullptr;
    SalesmartlyChatController *m_controller = nullptr;
    IconButton *m_reload;
};

} // namespace tw
