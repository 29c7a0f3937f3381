#include "pages/chat/customer_service_page.h"

#include "common/error_text.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "pages/chat/chat_layers.h"
#include "pages/chat/crisp_chat_controller.h"
#include "panel/config_service.h"
#include "widgets/busy_spinner.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tw {

namespace {
constexpr int kChatColumnWidth = 559;
}

CustomerServicePage::CustomerServicePage(const ScreenContext &context,
                                         std::optional<UserInfo> userInfo,
                                         std::optional<SubscribeInfo> subscribeInfo,
                                         QWidget *parent)
    : ChatPage(context, parent)
    , m_userInfo(std::move(userInfo))
    , m_subscribeInfo(std::move(subscribeInfo))
    , m_spinner(new QWidget) {
    auto *spinnerLayout = new QVBoxLayout(m_spinner);
    auto *spinner = new BusySpinner(m_spinner);
    spinner->setAccessibleName(appLocalizations().onlineCustomerService());
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    addBody(m_spinner);
    startRuntimeCheck();
    spawnLogged(initCrisp(), QStringLiteral("the chat's website id"));
    render();
}

CustomerServicePage::~CustomerServicePage() = default;

CrispChatController *CustomerServicePage::chatController() const {
    return m_chat ? m_chat->controller() : nullptr;
}

QCoro::Task<void> CustomerServicePage::initCrisp() {
    QPointer<CustomerServicePage> self(this);
    ConfigService *config = context().config;
    try {
        QString id;
        if (config && config->cachedConfig())
            id = config->cachedConfig()->crisp;
        if (id.isEmpty()) {
            if (!config)
                throw std::runtime_error("no configuration service");
            QCoro::Task<RemoteConfig> fetching = config->fetchConfig();
            const RemoteConfig fresh = co_await fetching;
            if (!self || self->isDisposed())
                co_return;
            id = fresh.crisp;
            if (id.isEmpty())
                throw std::runtime_error(appLocalizations().noFoundSubscription().toStdString());
        }
        self->m_websiteId = id;
        self->m_errorMessage.reset();
    } catch (...) {
        if (!self || self->isDisposed())
            co_return;
        const QString why = describeError(std::current_exception());
        commonPrint().log(QStringLiteral("chat: no website id: ") + why);
        self->m_errorMessage = appLocalizations().lodingFailed() + QStringLiteral(": ") + why;
    }
    self->render();
}

void CustomerServicePage::dropChat() {
    if (!m_chat)
        return;
    m_chat->deleteLater();
    m_chat->hide();
    m_chat = nullptr;
}

void CustomerServicePage::render() {
    if (showPromptIfNeeded())
        return;
    if (m_errorMessage) {
        if (m_error)
            m_error->deleteLater();
        m_error = makeChatErrorColumn(
            *m_errorMessage, appLocalizations().retry(), QString(),
            [this] { spawnLogged(initCrisp(), QStringLiteral("the chat's website id")); }, this);
        showBody(m_error);
        return;
    }
    if (!m_websiteId) {
        showBody(m_spinner);
        return;
    }
    if (!m_chat) {
        const ChatSettings &s = settings();
        CrispChatController::Setup setup;
        setup.customer = crispCustomer(*m_websiteId, m_userInfo, m_subscribeInfo);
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
    showBody(m_chat->parentWidget());
}

CrispChatView::CrispChatView(CrispChatController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_layers(new ChatLayers(QString(), this)) {
    controller->setParent(this);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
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
