/*
 * Finds out whether the web engine can load a page and keeps the answer for the process.
 * isAvailable() returns the stored answer or awaits a probe, the injected one if set, and stores
 * what it says. The real probe lets a page load race a timer, and the first to finish decides.
 */
#include "pages/chat/web_runtime_check.h"

#include "common/completer.h"
#include "log/common_print.h"
#include "pages/chat/chat_engine_loader.h"
#include "pages/chat/chat_view.h"

#include <QCoreApplication>
#include <QTimer>

#include <optional>

namespace tw {

namespace {

std::optional<bool> &cached() {
    static std::optional<bool> answer;
    return answer;
}

WebRuntimeCheck::Probe &probe() {
    static WebRuntimeCheck::Probe p;
    return p;
}

} // namespace

QCoro::Task<bool> WebRuntimeCheck::isAvailable() {
    if (cached())
        co_return *cached();
    QCoro::Task<bool> asking = probe() ? probe()() : probeEngine();
    const bool answer = co_await asking;
    // A re-check may have answered meanwhile; the latest answer holds.
    cached() = answer;
    co_return answer;
}

void WebRuntimeCheck::clear() {
    cached().reset();
}

void WebRuntimeCheck::setProbe(Probe p) {
    probe() = std::move(p);
    // An answer from the former probe must not stand for the new one.
    cached().reset();
}

QCoro::Task<bool> WebRuntimeCheck::probeEngine() {
    ChatEngine *engine = chatEngine();
    if (!engine)
        co_return false;
    const QString problem = engine->startProblem();
    if (!problem.isEmpty()) {
        commonPrint().log(QStringLiteral("chat: the web engine cannot start: ") + problem);
        co_return false;
    }
    Completer<bool> done;
    auto *context = new QObject(qApp);
    QTimer::singleShot(kProbeLimitMs, context, [done]() mutable {
        if (done.complete(false))
            commonPrint().log(QStringLiteral("chat: the web engine gave no page in time"));
    });
    // complete() is true for the call that settled the result, so a late page or a late timer
    // changes nothing and logs nothing.
    engine->probe(context, [done](bool loaded) mutable {
        if (done.complete(loaded) && !loaded)
            commonPrint().log(QStringLiteral("chat: the web engine could not load a page"));
    });
    QCoro::Task<bool> waiting = done.future();
    const bool answer = co_await waiting;
    // The timer and the probe were both given this object as context; its deletion also cancels a
    // timer still running after a quick answer.
    context->deleteLater();
    co_return answer;
}

} // namespace tw
