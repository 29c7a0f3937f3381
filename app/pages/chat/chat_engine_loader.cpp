/*
 * Finds the web engine plugin and loads it in the calling thread when first asked, then answers
 * from one process-wide optional. chatEngine() fills that optional and loadedChatEngine() only
 * reads it; the path is looked up at the load, so an override set later changes nothing.
 */
#include "pages/chat/chat_engine_loader.h"

#include "log/common_print.h"
#include "pages/chat/chat_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

#include <optional>

namespace tw {

namespace {

QString &overridePath() {
    static QString path;
    return path;
}

} // namespace

QString chatEnginePluginPath() {
    // An empty override means the default path, so setting an empty string undoes an earlier
    // override.
    if (!overridePath().isEmpty())
        return overridePath();
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("tw_chat_webengine.dll");
#else
    const QString name = QStringLiteral("libtw_chat_webengine.so");
#endif
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
}

void setChatEnginePluginPathForTesting(const QString &path) {
    overridePath() = path;
}

// Empty means no load was tried, null means it failed, and a pointer is the engine.
static std::optional<ChatEngine *> &loaded() {
    static std::optional<ChatEngine *> engine;
    return engine;
}

ChatEngine *loadedChatEngine() {
    return loaded().value_or(nullptr);
}

ChatEngine *chatEngine() {
    std::optional<ChatEngine *> &engine = loaded();
    if (engine)
        return *engine;
    const QString path = chatEnginePluginPath();
    // Owned by the application: the plugin stays loaded for the process.
    auto *loader = new QPluginLoader(path, qApp);
    QObject *instance = loader->instance();
    ChatEngine *found = instance ? qobject_cast<ChatEngine *>(instance) : nullptr;
    if (!found)
        commonPrint().log(QStringLiteral("chat: the web engine plugin ") + path +
                          QStringLiteral(" did not load: ") +
                          (instance ? QStringLiteral("not a chat engine") : loader->errorString()));
    else
        found->setLogger([](const QString &line) { commonPrint().log(line); });
    // Null is stored too, which keeps a failed load from being tried and logged again.
    engine = found;
    return found;
}

} // namespace tw
