#pragma once

// The web engine side of the chat pages, built as a plugin of its own so that
// only the first chat page loads the engine. It links the engine, the web
// channel and Qt Widgets, none of the app's libraries: what it logs goes to
// the logger the app hands it.

#include "pages/chat/chat_view.h"

#include <QObject>

class QWebEngineProfile;

namespace tw {

class ChatRequestFilter;

class ChatWebEnginePlugin : public QObject, public ChatEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TW_CHAT_ENGINE_IID)
    Q_INTERFACES(tw::ChatEngine)
public:
    explicit ChatWebEnginePlugin(QObject *parent = nullptr);
    ~ChatWebEnginePlugin() override;

    void setLogger(std::function<void(const QString &line)> logger) override;
    void prepare() override;
    QString startProblem() override;
    void probe(QObject *context, std::function<void(bool loaded)> done) override;
    ChatView *createView(const ChatViewOptions &options, const ChatViewEvents &events,
                         QWidget *parent) override;
    void clearCaches() override;
    void dropProfiles() override;

private:
    QWebEngineProfile *profile(ChatViewOptions::Identity identity, const QString &userAgent);
    // Counts `page` (made on a chat profile) until it is gone; the last one's
    // going releases the profiles when `lastReleases`.
    void follow(QObject *page, bool lastReleases);
    // Once no chat page is left: the profiles go, and with them the engine's
    // page processes and what the profiles held in memory.
    void releaseIfUnused();
    void log(const QString &line) const;

    std::function<void(const QString &)> m_logger;
    ChatRequestFilter *m_filter = nullptr;
    QWebEngineProfile *m_desktop = nullptr;
    QWebEngineProfile *m_mobile = nullptr;
    QObject *m_windowActivation = nullptr; // made with the first view
    int m_pages = 0;
};

} // namespace tw
