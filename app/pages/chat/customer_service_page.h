#pragma once

// The Crisp chat page (and the route "/customer_service"): the website id
// (CustomerServiceController: the one the chat entry chose, else the
// current remote configuration's), a page-level error with Retry, a spinner
// until the id is known, then the chat view with the customer's name,
// e-mail and plan figures.

#include "models/panel_records.h"
#include "pages/chat/chat_page.h"

#include <optional>

namespace tw {

class CrispChatController;
class CrispChatView;
class CustomerServiceController;

class CustomerServicePage : public ChatPage {
    Q_OBJECT
public:
    // The chat page's parts and the remote configuration (the website id).
    struct Parts {
        ChatPage::Parts chatPage;
        ConfigService *config = nullptr;

        Parts(const ScreenContext &context)
            : chatPage(context)
            , config(context.config) {}
    };

    // `chosenWebsiteId`: the id the chat entry chose; none reads the
    // current configuration.
    CustomerServicePage(const Parts &parts, std::optional<UserInfo> userInfo,
                        std::optional<SubscribeInfo> subscribeInfo,
                        std::optional<QString> chosenWebsiteId = std::nullopt,
                        QWidget *parent = nullptr);
    ~CustomerServicePage() override;

    std::optional<QString> websiteId() const;
    std::optional<QString> errorMessage() const;
    CrispChatController *chatController() const;
    CrispChatView *chatView() const { return m_chat; }
    QWidget *errorView() const { return m_error; }
    QWidget *spinnerView() const { return m_spinner; }

protected:
    void render() override;
    void dropChat() override;

private:
    void initCrisp();

    std::optional<UserInfo> m_userInfo;
    std::optional<SubscribeInfo> m_subscribeInfo;
    CustomerServiceController *m_site;
    QWidget *m_spinner;
    QWidget *m_error = nullptr;
    CrispChatView *m_chat = nullptr;
};

// The chat view: the embed page under the cover or the error panel, in a
// centred column at most 559 wide.
class CrispChatView : public QWidget {
    Q_OBJECT
public:
    CrispChatView(CrispChatController *controller, QWidget *parent);
    ~CrispChatView() override;
    CrispChatController *controller() const { return m_controller; }
    class ChatLayers *layers() const {
        return m_layers;
    }

private:
    void render();

    CrispChatController *m_controller;
    class ChatLayers *m_layers;
};

} // namespace tw
