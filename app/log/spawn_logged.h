#pragma once

// How work nobody awaits is started: every such task goes through
// spawnLogged, so a failure is logged instead of lost.
//
// GCC 12 may destroy a lambda or a temporary with a destructor twice when it
// is written inside a co_await expression: name such values in a local
// first (`auto task = f(x); co_await task;`).

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace tw {

// Logs a failure that has no caller to reach: "<what>: <text>".
void logDropped(const QString &what, const std::exception_ptr &error);

// Starts `task` without awaiting it. A failure is logged with `what` and
// goes no further, so nothing escapes into the event loop.
void spawnLogged(QCoro::Task<void> task, QString what);

// Awaits a task whose result nobody needs, so that it can be spawned.
template <class T> [[nodiscard]] QCoro::Task<void> ignoringResult(QCoro::Task<T> task) {
    co_await task;
}

// Awaits a question (a dialog's answer: true to go on, none when dismissed)
// and runs `act` only on a yes. A widget that asks before it writes a
// setting hands both here and waits for nothing itself; `act` checks that
// what it touches is still there.
template <class Act>
[[nodiscard]] QCoro::Task<void> whenConfirmed(QCoro::Task<std::optional<bool>> asking, Act act) {
    const std::optional<bool> answer = co_await asking;
    if (answer == true)
        act();
}

} // namespace tw
