#pragma once

// The page of a chat view: only the provider's own pages load, other web
// links open outside, everything else is refused; new windows never open in
// the app; every permission is denied, certificate errors refused, downloads
// cancelled; uploads get only the files the customer picks.

#include "pages/chat/chat_view.h"

#include <QWebEnginePage>

namespace tw {

class ChatWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    using Log = std::function<void(const QString &)>;

    ChatWebPage(QWebEngineProfile *profile, const ChatViewOptions &options, Log log,
                QObject *parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceID) override;

private:
    void openOutside(const QUrl &url);

    ChatViewOptions m_options;
    Log m_log;
};

} // namespace tw
