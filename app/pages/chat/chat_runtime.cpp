#include "pages/chat/chat_runtime.h"

#include "common/completer.h"
#include "log/common_print.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>
#include <QTimer>

namespace tw {

ChatRuntime::ChatRuntime(QString pluginPath, QObject *parent)
    : QObject(parent)
    , m_pluginPath(pluginPath.isEmpty() ? defaultPluginPath() : std::move(pluginPath)) {}

ChatRuntime::~ChatRuntime() = default;

QString ChatRuntime::defaultPluginPath() {
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("tw_chat_webengine.dll");
#else
    const QString name = QStringLiteral("libtw_chat_webengine.so");
#endif
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
}

ChatSettings ChatRuntime::settings() const {
    return chatSettings();
}

QCoro::Task<bool> ChatRuntime::isAvailable() {
    if (m_available)
        co_return *m_available;
    QCoro::Task<bool> asking = probe();
    const bool answer = co_await asking;
    // A re-check may have answered meanwhile; the latest answer holds.
    m_available = answer;
    co_return answer;
}

void ChatRuntime::clearCheck() {
    m_available.reset();
}

ChatView *ChatRuntime::createView(const ChatViewOptions &options, const ChatViewEvents &events,
                                  QWidget *parent) {
    // Without its helper program the engine would end the process.
    ChatEngine *found = engine();
    if (!found || !found->startProblem().isEmpty())
        return nullptr;
    return found->createView(options, events, parent);
}

void ChatRuntime::clearCaches() {
    if (ChatEngine *found = engine())
        found->clearCaches();
}

void ChatRuntime::dropProfiles() {
    if (ChatEngine *found = loadedEngine())
        found->dropProfiles();
}

ChatEngine *ChatRuntime::engine() {
    if (m_engine)
        return *m_engine;
    // The plugin stays loaded for the runtime's life (the app's).
    auto *loader = new QPluginLoader(m_pluginPath, this);
    QObject *instance = loader->instance();
    ChatEngine *found = instance ? qobject_cast<ChatEngine *>(instance) : nullptr;
    if (!found)
        commonPrint().log(QStringLiteral("chat: the web engine plugin ") + m_pluginPath +
                          QStringLiteral(" did not load: ") +
                          (instance ? QStringLiteral("not a chat engine") : loader->errorString()));
    else
        found->setLogger([](const QString &line) { commonPrint().log(line); });
    m_engine = found;
    return found;
}

QCoro::Task<bool> ChatRuntime::probe() {
    ChatEngine *found = engine();
    if (!found)
        co_return false;
    const QString problem = found->startProblem();
    if (!problem.isEmpty()) {
        commonPrint().log(QStringLiteral("chat: the web engine cannot start: ") + problem);
        co_return false;
    }
    Completer<bool> done;
    auto *context = new QObject(this);
    QTimer::singleShot(kProbeLimitMs, context, [done]() mutable {
        if (done.complete(false))
            commonPrint().log(QStringLiteral("chat: the web engine gave no page in time"));
    });
    found->probe(context, [done](bool loaded) mutable {
        if (done.complete(loaded) && !loaded)
            commonPrint().log(QStringLiteral("chat: the web engine could not load a page"));
    });
    QCoro::Task<bool> waiting = done.future();
    const bool answer = co_await waiting;
    context->deleteLater();
    co_return answer;
}

} // namespace tw
