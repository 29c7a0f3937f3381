/*
 * Leads from the website id to a running Crisp chat. CustomerServiceController finds the id and
 * its changed() calls render(), which shows the first that applies: the prompt, the error column,
 * the spinner while neither id nor error is known, or the chat. The chat is made once and reused
 * by later calls until dropChat() forgets it. CrispChatView owns its CrispChatController, joins
 * its signals to the layers and closes it when destroyed.
 */
#include "pages/chat/customer_service_page.h"

#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "pages/chat/chat_layers.h"
#include "pages/chat/crisp_chat_controller.h"
#include "pages/chat/customer_service_controller.h"
#include "widgets/busy_spinner.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tw {

namespace {
constexpr int kChatColumnWidth = 559;
}

CustomerServicePage::CustomerServicePage(const Parts &parts, std::optional<UserInfo> userInfo,
                                         std::optional<SubscribeInfo> subscribeInfo,
                                         std::optional<QString> chosenWebsiteId, QWidget *parent)
    : ChatPage(parts.chatPage, parent)
    , m_userInfo(std::move(userInfo))
    , m_subscribeInfo(std::move(subscribeInfo))
    , m_site(new CustomerServiceController(parts.config, clock(), std::move(chosenWebsiteId), this))
    , m_spinner(new QWidget) {
    auto *spinnerLayout = new QVBoxLayout(m_spinner);
    auto *spinner = new BusySpinner(m_spinner);
    spinner->setAccessibleName(appLocalizations().onlineCustomerService());
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    addBody(m_spinner);
    connect(m_site, &CustomerServiceController::changed, this, [this] { render(); });
    startRuntimeCheck();
    // With a chosen id, changed() is emitted during this call and render() may already make the
    // chat; the call below then only shows it again. While the id is still being read, that call
    // puts up the spinner.
    initCrisp();
    render();
}

CustomerServicePage::~CustomerServicePage() {
    // A read still under way then ends without emitting changed() into a page that is going.
    m_site->close();
}

std::optional<QString> CustomerServicePage::websiteId() const {
    return m_site->state().websiteId;
}

std::optional<QString> CustomerServicePage::errorMessage() const {
    return m_site->state().errorMessage;
}

void CustomerServicePage::initCrisp() {
    spawnLogged(m_site->initCrisp(), QStringLiteral("the chat's website id"));
}

CrispChatController *CustomerServicePage::chatController() const {
    return m_chat ? m_chat->controller() : nullptr;
}

void CustomerServicePage::dropChat() {
    if (!m_chat)
        return;
    // The controller closes in the view's destructor, so only when the event loop gets to the
    // deletion.
    m_chat->deleteLater();
    m_chat->hide();
    m_chat = nullptr;
}

void CustomerServicePage::render() {
    if (showPromptIfNeeded())
        return;
    const std::optional<QString> error = errorMessage();
    if (error) {
        if (m_error)
            m_error->deleteLater();
        m_error = makeChatErrorColumn(
            *error, appLocalizations().retry(), QString(), [this] { initCrisp(); }, this);
        showBody(m_error);
        return;
    }
    const std::optional<QString> id = websiteId();
    if (!id) {
        showBody(m_spinner);
        return;
    }
    if (!m_chat) {
        const ChatSettings &s = settings();
        CrispChatController::Setup setup;
        setup.customer = crispCustomer(*id, m_userInfo, m_subscribeInfo);
        setup.embedUrl = s.crispEmbedUrl();
        setup.clientScriptUrl = s.crispClientScriptUrl();
        setup.clearCaches = [this] { clearCaches(); };
        ChatViewOptions options = viewOptions();
        options.providerOrigins = {s.crispEmbedOrigin, s.crispClientOrigin};
        auto *chat = new QWidget;
        auto *controller =
            new CrispChatController(std::move(setup), clock(), viewFactory(options, chat));
        m_chat = new CrispChatView(controller, chat);
        auto *holder = new QVBoxLayout(chat);
        holder->setContentsMargins(0, 0, 0, 0);
        holder->addWidget(m_chat);
        addBody(chat);
        controller->start();
    }
    // The body is the holder around m_chat, since that is what addBody() got.
    showBody(m_chat->parentWidget());
}

CrispChatView::CrispChatView(CrispChatController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_layers(new ChatLayers(QString(), this)) {
    // The view owns the controller from here. Children are deleted after the destructor's body, so
    // close() there still has its controller.
    controller->setParent(this);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // A view 800 wide leaves 241 beside the column, about 120 of white on each side; one narrower
    // than 559 is filled.
    m_layers->setMaximumWidth(kChatColumnWidth);
    row->addWidget(m_layers);
    followViews(m_layers, controller);
    connect(controller, &ChatController::changed, this, &CrispChatView::render);
    connect(m_layers, &ChatLayers::retryClicked, controller, &CrispChatController::retry);
    render();
}

CrispChatView::~CrispChatView() {
    // Closing the page: no handler answers any more and the cache goes.
    m_controller->close();
}

void CrispChatView::render() {
    showLoadState(m_layers, *m_controller, m_controller->state());
}

} // namespace tw
