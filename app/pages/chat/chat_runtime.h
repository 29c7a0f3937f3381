#pragma once

// The chat pages' web engine for the app's life. The engine is a plugin
// (tw_chat_webengine) loaded at the first chat page, never before, so the
// app's start and first window never map it; it is taken only from beside
// the executable, by its absolute path. Its libraries are mapped on a worker
// thread (about half a second of relocations), so the page that asked keeps
// drawing; only the plugin's object is made on the UI thread. Whether it can run here (the plugin
// loads, the engine's helper program exists - without it the engine ends
// the process - and a hidden page loads "about:blank"; a failure, a crash
// of the helper or 10 s without an answer count as "no") is asked once and
// kept until the runtime prompt's re-check clears it.
//
// The application makes one and hands it to the screens through the screen
// context; tests make their own, overriding the probe, the views and the
// caches, or pointing it at the plugin in the build folder.

#include "pages/chat/chat_settings.h"
#include "pages/chat/chat_view.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QPluginLoader;

namespace tw {

class ChatRuntime : public QObject {
    Q_OBJECT
public:
    static constexpr int kProbeLimitMs = 10000;

    // `pluginPath` empty: the plugin's file beside the executable.
    explicit ChatRuntime(QString pluginPath = {}, QObject *parent = nullptr);
    ~ChatRuntime() override;

    // The plugin's file beside the executable.
    static QString defaultPluginPath();

    // Where the chat providers and the runtime's download page live.
    virtual ChatSettings settings() const;

    // Whether the engine can run here; the answer is kept until clearCheck().
    [[nodiscard]] QCoro::Task<bool> isAvailable();
    void clearCheck();

    // A web view for a chat page, or null when the engine can't make one.
    virtual ChatView *createView(const ChatViewOptions &options, const ChatViewEvents &events,
                                 QWidget *parent);
    // Clears the caches of every chat profile (desktop and mobile).
    virtual void clearCaches();
    // Forgets what the chat profiles hold, when a chat page has loaded the
    // engine (the signed-in customer changed).
    virtual void dropProfiles();

    // The loaded engine, loading it on the first call; null (logged) when it
    // cannot be loaded. Later calls answer the same; calls while a load is
    // under way wait for that load.
    [[nodiscard]] QCoro::Task<ChatEngine *> loadEngine();
    // The same, holding the UI thread while the libraries are mapped.
    ChatEngine *engine();
    // The engine when a chat page has loaded it, else null (never loads it).
    ChatEngine *loadedEngine() const { return m_engine.value_or(nullptr); }

protected:
    // Asks the engine whether it runs here (the real probe).
    [[nodiscard]] virtual QCoro::Task<bool> probe();

private:
    QPluginLoader *loader();
    // Makes the plugin's object once its libraries are mapped.
    ChatEngine *takeEngine();

    QString m_pluginPath;
    QPluginLoader *m_loader = nullptr;
    // The mapping on the worker thread, while it runs.
    QFuture<bool> m_mapping;
    bool m_mappingStarted = false;
    // The engine's own preparation on the worker thread, while it runs.
    QFuture<void> m_preparing;
    std::optional<ChatEngine *> m_engine;
    std::optional<bool> m_available;
};

} // namespace tw
