#pragma once

// What the three chat pages share: their frame (title "Online customer
// service", back arrow), the web engine check (its controller,
// ChatPageController) with its prompt, and the ways they reach the world
// (the chat runtime's web views and caches, the browser), all through the
// page's parts, which tests fill with fakes. The pages only draw: what
// waits lives in their controllers.

#include "pages/chat/chat_controller.h"
#include "pages/chat/chat_settings.h"
#include "pages/chat/chat_view.h"
#include "pages/screen_context.h"

#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace tw {

class ChatLayers;
class ChatPageController;
class ChatRuntime;
class CommonScaffold;
class PageClock;
class WebRuntimePrompt;

class ChatPage : public QWidget {
    Q_OBJECT
public:
    // The chat runtime (web views, caches, the engine check), a maker of the
    // page's clocks and the browser (downloads and links out of a chat).
    struct Parts {
        ChatRuntime *chat = nullptr;
        std::function<PageClock *(QObject *owner)> makeClock;
        std::function<bool(const QUrl &url, const QString &what)> openUrl;

        Parts(const ScreenContext &context)
            : chat(context.chat)
            , makeClock(context.makeClock)
            , openUrl(context.shell.openUrl) {}
    };

    ~ChatPage() override;

    bool isRuntimeAvailable() const;
    // Whether the engine check has answered (the engine is loaded when it
    // runs here).
    bool isRuntimeChecked() const;
    // The loading state shown until then.
    QWidget *checkingView() const { return m_checking; }
    WebRuntimePrompt *prompt() const { return m_prompt; }
    CommonScaffold *scaffold() const { return m_scaffold; }

protected:
    ChatPage(const Parts &parts, QWidget *parent);

    // Shows `body` (one of the page's own) in place of the current one.
    void showBody(QWidget *body);
    void addBody(QWidget *body);
    // The loading state until the engine check answers (no view can be made
    // before: the engine is still loading), then the prompt while the engine
    // is known not to run; false when neither shows.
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

    // The chat providers' addresses.
    const ChatSettings &settings() const { return m_settings; }
    // Clears the chat profiles' caches.
    void clearCaches() const;
    PageClock *clock() const { return m_clock; }

private:
    void download();

    ChatRuntime *m_chat;
    std::function<bool(const QUrl &url, const QString &what)> m_openUrl;
    ChatSettings m_settings;
    PageClock *m_clock;
    ChatPageController *m_check;
    CommonScaffold *m_scaffold;
    QStackedWidget *m_stack;
    WebRuntimePrompt *m_prompt;
    QWidget *m_checking;
};

} // namespace tw
