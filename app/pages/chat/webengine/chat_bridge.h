#pragma once

// The object a chat page's script reaches through the web channel: handler
// calls (answered as JSON text) and the results of the app's own scripts.

#include <QObject>
#include <QPointer>

namespace tw {

class ChatWebView;

class ChatBridge : public QObject {
    Q_OBJECT
public:
    explicit ChatBridge(ChatWebView *view);

    // "" when nothing answers (unknown handler, or not the app's page);
    // otherwise {"value": answer}.
    Q_INVOKABLE QString call(const QString &name, const QString &argumentsJson);
    Q_INVOKABLE void scriptDone(int id, const QString &resultJson);

private:
    QPointer<ChatWebView> m_view;
};

} // namespace tw
