#include "pages/chat/chat_page.h"

#include "common/page_clock.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "pages/chat/chat_engine_loader.h"
#include "pages/chat/chat_layers.h"
#include "pages/chat/web_runtime_check.h"
#include "pages/chat/web_runtime_prompt.h"
#include "panel/config_service.h"
#include "shell/web_url.h"
#include "widgets/navigator.h"
#include "widgets/scaffold.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace tw {

ChatPageDeps appChatPageDeps() {
    ChatPageDeps deps;
    deps.config = &configService();
    deps.settings = chatSettings();
    deps.makeView = [](const ChatViewOptions &options, const ChatViewEvents &events,
                       QWidget *parent) -> ChatView * {
        // Without its helper program the engine would end the process.
        ChatEngine *engine = chatEngine();
        if (!engine || !engine->startProblem().isEmpty())
            return nullptr;
        return engine->createView(options, events, parent);
    };
    deps.clearCaches = [] {
        if (ChatEngine *engine = chatEngine())
            engine->clearCaches();
    };
    deps.openOutside = [](const QUrl &url) { openWebUrl(url, QStringLiteral("a chat link")); };
    return deps;
}

ChatPage::ChatPage(ChatPageDeps deps, QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_clock(m_deps.clock ? m_deps.clock : new PageClock(this))
    , m_stack(new QStackedWidget)
    , m_prompt(new WebRuntimePrompt(m_stack)) {
    const QString title = appLocalizations().onlineCustomerService();
    setAccessibleName(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = CommonScaffold::open(
        m_stack, title, [this] { closeRoute(this); }, this);
    layout->addWidget(m_scaffold);
    m_stack->addWidget(m_prompt);
    connect(m_prompt, &WebRuntimePrompt::downloadRequested, this, &ChatPage::download);
    connect(m_prompt, &WebRuntimePrompt::recheckRequested, this,
            [this] { spawnLogged(recheck(), QStringLiteral("the web engine re-check")); });
}

ChatPage::~ChatPage() {
    m_disposed = true;
}

void ChatPage::addBody(QWidget *body) {
    if (m_stack->indexOf(body) < 0)
        m_stack->addWidget(body);
}

void ChatPage::showBody(QWidget *body) {
    addBody(body);
    m_stack->setCurrentWidget(body);
}

bool ChatPage::showPromptIfNeeded() {
    if (m_available)
        return false;
    m_stack->setCurrentWidget(m_prompt);
    return true;
}

void ChatPage::startRuntimeCheck() {
    spawnLogged(checkRuntime(), QStringLiteral("the web engine check"));
}

QCoro::Task<void> ChatPage::checkRuntime() {
    QPointer<ChatPage> self(this);
    QCoro::Task<bool> asking = WebRuntimeCheck::isAvailable();
    const bool available = co_await asking;
    if (!self || self->m_disposed)
        co_return;
    if (self->m_available != available) {
        if (available)
            self->dropChat();
        self->m_available = available;
        self->render();
    }
}

QCoro::Task<void> ChatPage::recheck() {
    WebRuntimeCheck::clear();
    QCoro::Task<void> checking = checkRuntime();
    co_await checking;
}

void ChatPage::download() {
    const QUrl url = m_deps.settings.runtimeDownloadUrl;
    if (!url.isValid() || !m_deps.openOutside)
        return;
    m_deps.openOutside(url);
}

ChatViewOptions ChatPage::viewOptions() const {
    ChatViewOptions options;
    options.openOutside = m_deps.openOutside;
    options.chooseFiles = m_deps.chooseFiles;
    return options;
}

ChatView *ChatPage::makeView(const ChatViewOptions &options, const ChatViewEvents &events,
                             QWidget *parent) const {
    return m_deps.makeView ? m_deps.makeView(options, events, parent) : nullptr;
}

ChatController::ViewFactory ChatPage::viewFactory(const ChatViewOptions &options,
                                                  QWidget *holder) const {
    return [this, options, holder](const QStringList &handlers,
                                   const ChatViewEvents &events) -> ChatView * {
        ChatViewOptions withHandlers = options;
        withHandlers.handlers = handlers;
        return makeView(withHandlers, events, holder);
    };
}

QWidget *ChatPage::makeChatHolder(const QString &coverLine, ChatLayers **layers) {
    auto *holder = new QWidget;
    holder->setAutoFillBackground(true);
    QPalette white = holder->palette();
    white.setColor(QPalette::Window, Qt::white);
    holder->setPalette(white);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    *layers = new ChatLayers(coverLine, holder);
    layout->addWidget(*layers);
    return holder;
}

} // namespace tw
