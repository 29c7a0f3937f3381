#pragma once

// One chat page's web view: our own page (what may load, new windows,
// permissions, certificates, file choice), a web channel with the bridge
// object that answers the page's handler calls and script results, and the
// load events of the main frame. It watches the engine's input widget: the
// customer's clicks and keys tell the page what the customer followed, and
// Esc goes to the view's holders instead of the page.

#include "pages/chat/chat_view.h"

#include <QHash>
#include <QWebEngineView>

#include <memory>

class QWebEngineProfile;

namespace tw {

class ChatWebPage;
class ChatBridge;

class ChatWebView : public QWebEngineView, public ChatView {
    Q_OBJECT
public:
    using Log = std::function<void(const QString &)>;

    ChatWebView(QWebEngineProfile *profile, const ChatViewOptions &options,
                const ChatViewEvents &events, Log log, QWidget *parent = nullptr);
    ~ChatWebView() override;

    QWidget *widget() override { return this; }
    QObject *lifetime() override { return this; }
    void load(const QUrl &url) override;
    void reload() override;
    void runScript(const QString &body, std::function<void(const ScriptResult &)> done) override;
    void removeHandlers() override;
    void dispose() override;

    // The bridge's questions.
    bool showsAppPage() const;
    bool hasHandler(const QString &name) const { return m_handlers.contains(name); }
    QJsonValue callHandler(const QString &name, const QJsonArray &arguments);
    void settleScript(int id, const QString &json);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    void failPending(const QString &why);
    void noteCustomerInput();

    ChatWebPage *m_page;
    ChatBridge *m_bridge;
    ChatViewOptions m_options;
    ChatViewEvents m_events;
    Log m_log;
    QStringList m_handlers;
    QUrl m_appPage;
    // Shared with the engine's answers to the scripts' starts, which may come
    // while the view's base classes are still being destroyed: they hold it
    // weakly and find it gone with the view's own parts.
    using PendingScripts = QHash<int, std::function<void(const ScriptResult &)>>;
    std::shared_ptr<PendingScripts> m_pending = std::make_shared<PendingScripts>();
    int m_lastScript = 0;
    bool m_disposed = false;
    // The first load waits for a later turn; later ones go at once.
    bool m_firstLoadWaits = false;
    bool m_loadedBefore = false;
};

} // namespace tw
