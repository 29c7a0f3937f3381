#pragma once

// The page of a chat view: only the provider's own pages load, other web
// links the customer follows open outside, everything else is refused; new
// windows never open in the app, and outside only when the customer's click
// opened them; every permission is denied, certificate errors refused,
// downloads cancelled; uploads get only the files the customer picks.

#include "pages/chat/chat_view.h"
#include "pages/chat/chat_web_rules.h"

#include <QElapsedTimer>
#include <QWebEnginePage>

class QWebEngineNewWindowRequest;

namespace tw {

class ChatWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    using Log = std::function<void(const QString &)>;

    ChatWebPage(QWebEngineProfile *profile, const ChatViewOptions &options, Log log,
                QObject *parent = nullptr);

    // A click or an activating key reached the view.
    void noteCustomerInput();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceID) override;

private:
    void openOutside(const QUrl &url);
    void takeNewWindow(QWebEngineNewWindowRequest &request);
    CustomerInput::Millis now() const { return CustomerInput::Millis(m_clock.elapsed()); }

    ChatViewOptions m_options;
    Log m_log;
    QElapsedTimer m_clock;
    CustomerInput m_input;
};

} // namespace tw
