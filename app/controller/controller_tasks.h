#pragma once

// How the controller starts work nobody awaits, and what it runs after the
// current frame.
//
// GCC 12 may destroy a lambda or a temporary with a destructor twice when it
// is written inside a co_await expression: the controller names such values
// in a local first (`auto task = f(x); co_await task;`).

#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <utility>

namespace tw {

// Logs a failure that has no caller to reach: "<what>: <text>".
void logDropped(const QString &what, const std::exception_ptr &error);
// The text of a failure as the user sees it.
QString failureText(const std::exception_ptr &error);

// Starts `task` without awaiting it. A failure is logged with `what` and
// goes no further, so nothing escapes into the event loop.
void spawnLogged(QCoro::Task<void> task, QString what);

// Runs `function` after the current frame (the next turn of the event loop),
// unless `owner` is gone by then. A failure is logged with `what`.
inline void afterFrame(QObject *owner, QString what, std::function<void()> function) {
    QTimer::singleShot(0, owner, [what = std::move(what), function = std::move(function)]() {
        try {
            function();
        } catch (...) {
            logDropped(what, std::current_exception());
        }
    });
}

} // namespace tw
