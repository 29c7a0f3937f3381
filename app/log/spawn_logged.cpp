#include "log/spawn_logged.h"

#include "common/error_text.h"
#include "log/common_print.h"

namespace tw {

namespace {

[[nodiscard]] QCoro::Task<void> awaitLogged(QCoro::Task<void> task, QString what) {
    try {
        co_await task;
    } catch (...) {
        logDropped(what, std::current_exception());
    }
}

} // namespace

void logDropped(const QString &what, const std::exception_ptr &error) {
    commonPrint().log(what + QStringLiteral(": ") + describeError(error));
}

void spawnLogged(QCoro::Task<void> task, QString what) {
    // The returned task is dropped on purpose: the coroutine runs on and
    // frees itself when it ends.
    static_cast<void>(awaitLogged(std::move(task), std::move(what)));
}

} // namespace tw
