/*
 * Builds the frame the chat pages draw in and switches one stacked widget between a checking
 * spinner, the runtime prompt and the bodies a derived page adds. startRuntimeCheck() sets the
 * ChatPageController to work, and its signals lead back to the virtual dropChat() and render().
 * showPromptIfNeeded() tells a derived page whether its own body may be shown. Web views come from
 * the chat runtime through makeView(), which viewFactory() wraps for a ChatController.
 */
#include "pages/chat/chat_page.h"

#include "common/page_clock.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "pages/chat/chat_layers.h"
#include "pages/chat/chat_page_controller.h"
#include "pages/chat/chat_runtime.h"
#include "pages/chat/web_runtime_prompt.h"
#include "widgets/busy_spinner.h"
#include "widgets/navigator.h"
#include "widgets/scaffold.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace tw {

// The initialisers depend on the order of the declarations: the settings are read through m_chat,
// and m_prompt is created inside m_stack. The settings are read once and kept for the page's life.
ChatPage::ChatPage(const Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_chat(parts.chat)
    , m_openUrl(parts.openUrl)
    , m_settings(m_chat->settings())
    , m_clock(parts.makeClock(this))
    , m_check(new ChatPageController(m_chat, this))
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
            [this] { spawnLogged(m_check->recheck(), QStringLiteral("the web engine re-check")); });
    // A chat made while the engine did not run has no web view.
    connect(m_check, &ChatPageController::becameAvailable, this, [this] { dropChat(); });
    connect(m_check, &ChatPageController::changed, this, [this] { render(); });
}

ChatPage::~ChatPage() {
    // The derived part is already destroyed here, so a check that answers during the rest of the
    // teardown must not reach render(), which is pure virtual in this class.
    m_check->close();
}

bool ChatPage::isRuntimeAvailable() const {
    return m_check->state().available;
}

bool ChatPage::isRuntimeChecked() const {
    return m_check->state().checked;
}

void ChatPage::addBody(QWidget *body) {
    // A body already in the stack is not added twice, so showBody() can be called repeatedly with
    // the same one.
    if (m_stack->indexOf(body) < 0)
        m_stack->addWidget(body);
}

void ChatPage::showBody(QWidget *body) {
    addBody(body);
    m_stack->setCurrentWidget(body);
}

bool ChatPage::showPromptIfNeeded() {
    // Asked first because `available` starts as true and would let a chat through before the check
    // has answered.
    if (!isRuntimeChecked()) {
        m_stack->setCurrentWidget(m_checking);
        return true;
    }
    if (isRuntimeAvailable())
        return false;
    m_stack->setCurrentWidget(m_prompt);
    return true;
}

void ChatPage::startRuntimeCheck() {
    spawnLogged(m_check->checkRuntime(), QStringLiteral("the web engine check"));
}

void ChatPage::clearCaches() const {
    m_chat->clearCaches();
}

void ChatPage::download() {
    const QUrl url = m_settings.runtimeDownloadUrl;
    if (url.isValid())
        m_openUrl(url, QStringLiteral("the web engine's download page"));
}

ChatViewOptions ChatPage::viewOptions() const {
    ChatViewOptions options;
    // Copied so that the option's function does not need the page to be alive.
    const auto openUrl = m_openUrl;
    options.openOutside = [openUrl](const QUrl &url) {
        openUrl(url, QStringLiteral("a chat link"));
    };
    return options;
}

ChatView *ChatPage::makeView(const ChatViewOptions &options, const ChatViewEvents &events,
                             QWidget *parent) const {
    return m_chat->createView(options, events, parent);
}

// The factory keeps raw pointers to the page and the holder, so both must live until its last
// call. The options are copied, and each call sets its handlers on a fresh copy.
ChatController::ViewFactory ChatPage::viewFactory(const ChatViewOptions &options,
                                                  QWidget *holder) const {
    return [this, options, holder](const QStringList &handlers,
                                   const ChatViewEvents &events) -> ChatView * {
        ChatViewOptions withHandlers = options;
        withHandlers.handlers = handlers;
        return makeView(withHandlers, events, holder);
    };
}

// The holder has no parent yet, so the caller must place it, for example with showBody(). `layers`
// must not be null; it receives a child of the holder.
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
