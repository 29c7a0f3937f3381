/*
 * Shows the configured chat address in a ChatPage, with a refresh action in the title bar.
 * render() gives way to the runtime prompt when that is needed; otherwise it builds the chat on
 * first use and shows the same widget on later calls. makeChat() creates the holder, layers and
 * controller as one set and dropChat() clears them together, so m_chat being set means the other
 * two are set as well.
 */
#include "pages/chat/salesmartly_customer_service_page.h"

#include "l10n/app_localizations.h"
#include "pages/chat/chat_layers.h"
#include "pages/chat/salesmartly_chat_controller.h"
#include "widgets/icons.h"
#include "widgets/scaffold.h"

namespace tw {

SalesmartlyCustomerServicePage::SalesmartlyCustomerServicePage(const ChatPage::Parts &parts,
                                                               QString url, QWidget *parent)
    : ChatPage(parts, parent)
    , m_url(std::move(url))
    , m_reload(new IconButton(QStringLiteral("refresh"), appLocalizations().refresh(), this)) {
    connect(m_reload, &IconButton::clicked, this, [this] {
        // The button lives as long as the page, while the controller is null until makeChat() and
        // again after dropChat().
        if (m_controller)
            m_controller->reload();
    });
    scaffold()->setActions({m_reload});
    startRuntimeCheck();
    render();
}

SalesmartlyCustomerServicePage::~SalesmartlyCustomerServicePage() {
    // Closing clears the cache, also of a view that is gone.
    if (m_controller)
        m_controller->close();
}

void SalesmartlyCustomerServicePage::showEvent(QShowEvent *event) {
    ChatPage::showEvent(event);
    // The frame resets the page's actions when its title changes.
    if (!scaffold()->shownActions().contains(m_reload))
        scaffold()->setActions({m_reload});
}

void SalesmartlyCustomerServicePage::dropChat() {
    if (!m_chat)
        return;
    // The controller is closed while it and the view still exist. deleteLater() leaves them alive
    // until the event loop runs, so the pointers are cleared here and the next render() builds a
    // fresh chat.
    m_controller->close();
    m_chat->hide();
    m_chat->deleteLater();
    m_chat = nullptr;
    m_layers = nullptr;
    m_controller = nullptr;
}

void SalesmartlyCustomerServicePage::render() {
    if (showPromptIfNeeded())
        return;
    if (!m_chat)
        makeChat();
    showBody(m_chat);
}

void SalesmartlyCustomerServicePage::makeChat() {
    ChatViewOptions options = viewOptions();
    options.identity = ChatViewOptions::Identity::mobile;
    options.mobileUserAgent = QString::fromLatin1(SalesmartlyChatController::kMobileUserAgent);
    options.providerOrigins = {
        QUrl(m_url).adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)};
    m_chat = makeChatHolder(QString(), &m_layers);
    m_controller = new SalesmartlyChatController(
        QUrl(m_url), [this] { clearCaches(); }, clock(), viewFactory(options, m_chat), m_chat);
    followViews(m_layers, m_controller);
    // Connected before start(), so a state change made during start() already reaches
    // renderChat(). The direct call at the end draws the current state even if start() signalled
    // nothing.
    connect(m_controller, &ChatController::changed, m_chat, [this] { renderChat(); });
    connect(m_layers, &ChatLayers::retryClicked, m_controller,
            [this] { m_controller->retry(SalesmartlyChatController::RetryBy::button); });
    addBody(m_chat);
    m_controller->start();
    renderChat();
}

void SalesmartlyCustomerServicePage::renderChat() {
    if (m_controller)
        showLoadState(m_layers, *m_controller, m_controller->state());
}

} // namespace tw
