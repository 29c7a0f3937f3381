#include "controller/controller_tasks.h"

#include "system/common_print.h"

namespace tw {

namespace {

QCoro::Task<void> awaitLogged(QCoro::Task<void> task, QString what) {
    try {
        co_await task;
    } catch (...) {
        logDropped(what, std::current_exception());
    }
}

} // namespace

QString failureText(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("an unknown failure");
    }
}

void logDropped(const QString &what, const std::exception_ptr &error) {
    commonPrint().log(what + QStringLiteral(": ") + failureText(error));
}

void spawnLogged(QCoro::Task<void> task, QString what) {
    // The returned task is dropped on purpose: the coroutine runs on and
    // frees itself when it ends.
    awaitLogged(std::move(task), std::move(what));
}

} // namespace tw
