/*
 * Passes each request text to the in-process library in a detached coroutine and feeds the reply,
 * parsed as an ActionResult, to handleResult(), while the lifecycle operations finish at once
 * without doing work.
 */
#include "inproc/clash_lib_interface.h"

#include "inproc/clash_lib_handler.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/core.h"

#include <QPointer>

namespace tw {

ClashLibInterface::ClashLibInterface(ClashLibHandler &handler, QObject *parent)
    : ClashHandlerInterface(parent)
    , m_handler(handler) {}

void ClashLibInterface::sendMessage(const QString &text) {
    // The task runs on its own; its outcome reaches the request table.
    spawnLogged(forward(text), QStringLiteral("an engine library call"));
}

// The text is taken by value, so the coroutine frame owns it across the await.
QCoro::Task<void> ClashLibInterface::forward(QString text) {
    const QPointer<ClashLibInterface> self(this);
    try {
        QCoro::Task<QString> invoked = m_handler.invokeAction(text);
        const QString reply = co_await invoked;
        // This object may go while the library works on the reply; handleResult() would then run
        // on a destroyed object, so the reply is dropped.
        if (!self)
            co_return;
        handleResult(fromJson<ActionResult>(Json::parse(toStd(reply))));
    } catch (const std::exception &e) {
        commonPrint().log(QStringLiteral("engine library: a request failed: ") +
                          QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> ClashLibInterface::reStart() {
    co_return;
}

QCoro::Task<bool> ClashLibInterface::shutdown() {
    co_return true;
}

QCoro::Task<bool> ClashLibInterface::destroy() {
    co_return true;
}

QCoro::Task<bool> ClashLibInterface::preload() {
    co_return true;
}

} // namespace tw
