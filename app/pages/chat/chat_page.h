#pragma once

// What the three chat pages share: their frame (title "Online customer
// service", back arrow), the web engine check with its prompt, and the ways
// they reach the world (web views, caches, the browser, messages), which
// tests replace.

#include "pages/chat/chat_controller.h"
#include "pages/chat/chat_settings.h"
#include "pages/chat/chat_view.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace tw {

class ChatLayers;
class CommonScaffold;
class ConfigService;
class PageClock;
class WebRuntimePrompt;

struct ChatPageDeps {
    ConfigService *config = nullptr;
    // None: the page keeps its own clock.
    PageClock *clock = nullptr;
    std::function<ChatView *(const ChatViewOptions &, const ChatViewEvents &, QWidget *parent)>
        makeView;
    std::function<void()> clearCaches;
    std::function<void(const QUrl &url)> openOutside;
    // None: Qt's file dialog.
    std::function<QStringList(bool multiple, const QStringList &accepted)> chooseFiles;
    ChatSettings settings;
};

// The app's: the engine plugin's views and caches, the default browser, the
// build's provider settings and the app's configuration service.
ChatPageDeps appChatPageDeps();

class ChatPage : public QWidget {
    Q_OBJECT
public:
    ~ChatPage() override;

    bool isRuntimeAvailable() const { return m_available; }
    bool isDisposed() const { return m_disposed; }
    WebRuntimePrompt *prompt() const { return m_prompt; }
    CommonScaffold *scaffold() const { return m_scaffold; }

protected:
    ChatPage(ChatPageDeps deps, QWidget *parent);

    // Shows `body` (one of the page's own) in place of the current one.
    void showBody(QWidget *body);
    void addBody(QWidget *body);
    // The prompt while the engine is known not to run; false otherwise.
    bool showPromptIfNeeded();
    virtual void render() = 0;
    // The engine runs after all (a re-check): a chat view made while it did
    // not has no web view, so the page makes a new one.
    virtual void dropChat() {}

    // Starts the engine check; the page renders when the answer comes.
    void startRuntimeCheck();
    ChatViewOptions viewOptions() const;
    ChatView *makeView(const ChatViewOptions &options, const ChatViewEvents &events,
                       QWidget *parent) const;
    // Views with `options` (and the controller's handlers) inside `holder`.
    ChatController::ViewFactory viewFactory(const ChatViewOptions &options, QWidget *holder) const;
    // A white holder for a chat view with its layers (`layers` gets them).
    static QWidget *makeChatHolder(const QString &coverLine, ChatLayers **layers);

    const ChatPageDeps &deps() const { return m_deps; }
    PageClock *clock() const { return m_clock; }

private:
    [[nodiscard]] QCoro::Task<void> checkRuntime();
    [[nodiscard]] QCoro::Task<void> recheck();
    void download();

    ChatPageDeps m_deps;
    PageClock *m_clock;
    CommonScaffold *m_scaffold;
    QStackedWidget *m_stack;
    WebRuntimePrompt *m_prompt;
    bool m_available = true;
    bool m_disposed = false;
};

} // namespace tw
