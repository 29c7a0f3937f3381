/*
 * Loads the engine plugin in steps and keeps both the engine and the result of its probe.
 * loadEngine() maps the library on a worker, has takeEngine() make the object outside it, then
 * runs prepare() on a worker; engine() waits for the same futures by blocking. isAvailable() goes
 * through probe(), which calls loadEngine() first. m_engine and m_available are optionals, so
 * having no answer yet differs from a failed one.
 */
#include "pages/chat/chat_runtime.h"

#include "common/completer.h"
#include "log/common_print.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace tw {

ChatRuntime::ChatRuntime(QString pluginPath, QObject *parent)
    : QObject(parent)
    , m_pluginPath(pluginPath.isEmpty() ? defaultPluginPath() : std::move(pluginPath)) {}

ChatRuntime::~ChatRuntime() {
    // The workers use the loader and the engine.
    m_mapping.waitForFinished();
    m_preparing.waitForFinished();
}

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

// The answer is stored only after the wait, so calls made meanwhile each run a probe of their own,
// though they share one mapping of the plugin.
QCoro::Task<bool> ChatRuntime::isAvailable() {
    if (m_available)
        co_return *m_available;
    QCoro::Task<bool> asking = probe();
    const bool answer = co_await asking;
    // A re-check may have answered meanwhile; the latest answer holds.
    m_available = answer;
    co_return answer;
}

// Only the answer is forgotten: m_engine stays, so the next isAvailable() tests the same engine
// again.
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
    // An engine never loaded has no cache; asking would load it here.
    if (ChatEngine *found = loadedEngine())
        found->clearCaches();
}

void ChatRuntime::dropProfiles() {
    if (ChatEngine *found = loadedEngine())
        found->dropProfiles();
}

QPluginLoader *ChatRuntime::loader() {
    // The plugin stays loaded for the runtime's life (the app's).
    if (!m_loader)
        m_loader = new QPluginLoader(m_pluginPath, this);
    return m_loader;
}

QCoro::Task<ChatEngine *> ChatRuntime::loadEngine() {
    // A stored null counts as an answer, so a failed load is returned at once and not tried again.
    if (m_engine && !m_preparing.isRunning())
        co_return *m_engine;
    QPointer<ChatRuntime> self(this);
    if (!m_mappingStarted) {
        m_mappingStarted = true;
        // Mapping the plugin maps the engine's libraries with it: the long
        // part, and one that needs no event loop. A failure is read again
        // (and logged) when the object is asked for.
        QPluginLoader *mapping = loader();
        m_mapping = QtConcurrent::run([mapping] { return mapping->load(); });
    }
    QFuture<bool> mapping = m_mapping;
    co_await mapping;
    if (!self)
        co_return nullptr;
    // Read before takeEngine(), which fills m_engine. When two calls wait for one mapping, the
    // first to resume finds it empty and starts prepare(); the second finds it filled and waits
    // for the same m_preparing.
    const bool first = !self->m_engine;
    ChatEngine *found = self->takeEngine();
    if (found && first)
        self->m_preparing = QtConcurrent::run([found] { found->prepare(); });
    QFuture<void> preparing = self->m_preparing;
    co_await preparing;
    co_return self ? found : nullptr;
}

ChatEngine *ChatRuntime::engine() {
    if (!m_engine) {
        // A future that was never started counts as finished, so with no mapping under way this
        // returns at once and takeEngine() loads the plugin here.
        m_mapping.waitForFinished();
        takeEngine();
    }
    m_preparing.waitForFinished();
    return *m_engine;
}

// instance() makes the object in the calling thread, so this must not be called on a worker.
ChatEngine *ChatRuntime::takeEngine() {
    if (m_engine)
        return *m_engine;
    QPluginLoader *plugin = loader();
    QObject *instance = plugin->instance();
    ChatEngine *found = instance ? qobject_cast<ChatEngine *>(instance) : nullptr;
    if (!found)
        commonPrint().log(QStringLiteral("chat: the web engine plugin ") + m_pluginPath +
                          QStringLiteral(" did not load: ") +
                          (instance ? QStringLiteral("not a chat engine") : plugin->errorString()));
    else
        found->setLogger([](const QString &line) { commonPrint().log(line); });
    m_engine = found;
    return found;
}

QCoro::Task<bool> ChatRuntime::probe() {
    QPointer<ChatRuntime> self(this);
    QCoro::Task<ChatEngine *> loading = loadEngine();
    ChatEngine *found = co_await loading;
    if (!self || !found)
        co_return false;
    const QString problem = found->startProblem();
    if (!problem.isEmpty()) {
        commonPrint().log(QStringLiteral("chat: the web engine cannot start: ") + problem);
        co_return false;
    }
    // The timer and the page load both try to complete `done`, and the result of complete()
    // decides which of them may log. A page that loads after 3 s gives true; with no answer the
    // timer gives false at 10 s.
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
    // Deleting the context also cancels a timer that has not fired yet.
    context->deleteLater();
    co_return answer;
}

} // namespace tw
