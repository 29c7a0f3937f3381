/*
 * Decides which body the page shows: the prompt of the base class, an error column or the chat
 * view. render() tries them in this order, and makeChat() runs only when there is no chat. A
 * pageError from the controller stores its message and renders again, which drops the whole chat;
 * retryPage() clears the message so that the same render() builds a new one. m_chat, m_layers and
 * m_controller are set and cleared together, so a test of one holds for the others.
 */
#include "pages/chat/chatwoot_customer_service_page.h"

#include "l10n/app_localizations.h"
#include "pages/chat/chat_layers.h"
#include "pages/chat/chatwoot_chat_controller.h"

#include <QDateTime>

namespace tw {

ChatwootCustomerServicePage::ChatwootCustomerServicePage(const ChatPage::Parts &parts,
                                                         QString baseUrl, QString websiteToken,
                                                         std::optional<UserInfo> userInfo,
                                                         std::optional<SubscribeInfo> subscribeInfo,
                                                         QWidget *parent)
    : ChatPage(parts, parent)
    , m_baseUrl(std::move(baseUrl))
    , m_websiteToken(std::move(websiteToken))
    , m_userInfo(std::move(userInfo))
    , m_subscribeInfo(std::move(subscribeInfo)) {
    startRuntimeCheck();
    render();
}

ChatwootCustomerServicePage::~ChatwootCustomerServicePage() {
    // Closing removes the handlers; the cache stays.
    if (m_controller)
        m_controller->close();
}

void ChatwootCustomerServicePage::dropChat() {
    if (!m_chat)
        return;
    // Closed here and not left to the deletion: deleteLater() waits for the event loop, and this
    // may run inside the controller's own pageError signal, where deleting it at once would
    // destroy the sender.
    m_controller->close();
    m_chat->hide();
    m_chat->deleteLater();
    m_chat = nullptr;
    m_layers = nullptr;
    m_controller = nullptr;
}

void ChatwootCustomerServicePage::retryPage() {
    m_errorMessage.reset();
    render();
}

void ChatwootCustomerServicePage::render() {
    if (showPromptIfNeeded())
        return;
    if (m_errorMessage) {
        // The chat view leaves; a Retry starts a new one from the beginning.
        dropChat();
        if (m_error)
            m_error->deleteLater();
        m_error = makeChatErrorColumn(
            *m_errorMessage, appLocalizations().retry(), QString(), [this] { retryPage(); }, this);
        showBody(m_error);
        return;
    }
    if (!m_chat)
        makeChat();
    showBody(m_chat);
}

void ChatwootCustomerServicePage::makeChat() {
    ChatwootChatController::Setup setup{
        m_baseUrl, m_websiteToken,
        chatwootCustomer(m_userInfo, m_subscribeInfo, QDateTime::currentDateTime())};
    ChatViewOptions options = viewOptions();
    options.fixedZoom = true;
    options.providerOrigins = {QUrl(m_baseUrl)};
    m_chat = makeChatHolder(QStringLiteral("正在加载客服..."), &m_layers);
    m_controller =
        new ChatwootChatController(std::move(setup), clock(), viewFactory(options, m_chat), m_chat);
    followViews(m_layers, m_controller);
    connect(m_controller, &ChatController::changed, m_chat, [this] { renderChat(); });
    connect(m_controller, &ChatwootChatController::pageError, this, [this](const QString &message) {
        m_errorMessage = message;
        render();
    });
    connect(m_layers, &ChatLayers::retryClicked, m_controller, &ChatwootChatController::retry);
    addBody(m_chat);
    // Started only after the connections stand, so that no signal emitted while starting is
    // missed; renderChat() then draws the state it reached.
    m_controller->start();
    renderChat();
}

void ChatwootCustomerServicePage::renderChat() {
    if (!m_controller)
        return;
    m_layers->showCover(m_controller->isLoading());
    // An error kept from the last attempt stays hidden while a new one loads.
    if (m_controller->errorMessage() && !m_controller->isLoading())
        m_layers->showError(m_controller->shownError(), m_controller->retryButtonText());
    else
        m_layers->showError(std::nullopt, std::nullopt);
}

} // namespace tw
