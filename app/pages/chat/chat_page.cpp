#include "pages/chat/chat_page.h"

#include "common/page_clock.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "pages/chat/chat_layers.h"
#include "pages/chat/chat_runtime.h"
#include "pages/chat/web_runtime_prompt.h"
#include "widgets/busy_spinner.h"
#include "widgets/navigator.h"
#include "widgets/scaffold.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace tw {

ChatPage::ChatPage(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_settings(context.chat->settings())
    , m_clock(context.makeClock(this))
    , m_stack(new QStackedWidget)
    , m_prompt(new WebRuntimePrompt(m_stack))
    , m_checking(new QWidget) {
    const QString title = appLocalizations().onlineCustomerService();
    setAccessibleName(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = CommonScaffold::open(
        m_stack, title, [this] { closeRoute(this); }, this);
    layout->addWidget(m_scaffold);
    m_stack->addWidget(m_prompt);
    auto *checkingLayout = new QVBoxLayout(m_checking);
    auto *spinner = new BusySpinner(m_checking);
    spinner->setAccessibleName(title);
    checkingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_checking);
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
    if (!m_checked) {
        m_stack->setCurrentWidget(m_checking);
        return true;
    }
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
    QCoro::Task<bool> asking = m_context.chat->isAvailable();
    const bool available = co_await asking;
    if (!self || self->m_disposed)
        co_return;
    const bool first = !self->m_checked;
    self->m_checked = true;
    if (self->m_available != available) {
        if (available)
            self->dropChat();
        self->m_available = available;
        self->render();
    } else if (first) {
        self->render();
    }
}

QCoro::Task<void> ChatPage::recheck() {
    m_context.chat->clearCheck();
    QCoro::Task<void> checking = checkRuntime();
    co_await checking;
}

void ChatPage::clearCaches() const {
    m_context.chat->clearCaches();
}

void ChatPage::download() {
    const QUrl url = m_settings.runtimeDownloadUrl;
    if (url.isValid())
        m_context.shell.openUrl(url, QStringLiteral("the web engine's download page"));
}

ChatViewOptions ChatPage::viewOptions() const {
    ChatViewOptions options;
    const auto openUrl = m_context.shell.openUrl;
    options.openOutside = [openUrl](const QUrl &url) {
        openUrl(url, QStringLiteral("a chat link"));
    };
    return options;
}

ChatView *ChatPage::makeView(const ChatViewOptions &options, const ChatViewEvents &events,
                             QWidget *parent) const {
    return m_context.chat->createView(options, events, parent);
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
