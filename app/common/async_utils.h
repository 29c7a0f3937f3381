#pragma once

// Asynchronous steps for the UI thread's event loop:
//   retry()       runs a task again while its result asks for it (3 runs at most);
//   withTimeout() bounds a pending result by a time-out with a fallback value;
//   safeFuture()  the same for a Completer, plus a clean-up shortly after the
//                 time-out has passed, whether or not the result came in time.
// Durations are parameters, so tests can use short ones.

#include "common/completer.h"

#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace tw {

// Runs `task` (a callable giving a QCoro::Task<T>) up to three times in a row,
// without pause, and gives the first result for which `retryIf` is false.
// Three rejected results fail with a std::runtime_error ("unknown error"); an
// error of the task or of the test ends it at once with that error.
template <class TaskFn, class RetryIf>
[[nodiscard]] auto retry(TaskFn task, RetryIf retryIf)
    -> QCoro::Task<typename std::invoke_result_t<TaskFn &>::value_type> {
    for (int run = 0; run < 3; ++run) {
        auto running = task();
        auto result = co_await running;
        if (!retryIf(result))
            co_return result;
    }
    throw std::runtime_error("unknown error");
}

namespace detail {
// Hands the task's outcome to the completer; when the task finishes first,
// the time-out timer has nothing left to do and goes at once.
template <class T>
[[nodiscard]] QCoro::Task<void> forwardOutcome(QCoro::Task<T> task, Completer<T> completer,
                                               QPointer<QTimer> timer) {
    try {
        T value = co_await task;
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
        completer.complete(std::move(value));
    } catch (...) {
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
        completer.completeError(std::current_exception());
    }
}
} // namespace detail

// Gives the task's result when it comes within `timeout`; otherwise, once
// `timeout` has passed, the value that `onTimeout()` returns (or the error it
// raises). A late result of the task is then dropped. Needs a running event
// loop on the calling thread.
template <class T, class OnTimeout>
[[nodiscard]] QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds timeout,
                                         OnTimeout onTimeout) {
    Completer<T> completer;
    auto *timer = new QTimer();
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, completer, onTimeout = std::move(onTimeout)]() mutable {
                         timer->deleteLater();
                         if (completer.isCompleted())
                             return; // the task finished first
                         try {
                             completer.complete(onTimeout());
                         } catch (...) {
                             completer.completeError(std::current_exception());
                         }
                     });
    timer->start(timeout);
    // Left to run on its own: it hands every outcome, errors included, to
    // the completer and raises nothing.
    static_cast<void>(detail::forwardOutcome(std::move(task), completer, QPointer<QTimer>(timer)));
    auto answer = completer.future();
    co_return co_await answer;
}

// Awaits the completer's result bounded by withTimeout(timeout, onTimeout) and
// runs `onLast` once, `timeout` + 300 ms after the call, in every case.
//
// `onLast` usually touches its owner (it drops the request's pending entry):
// pass that owner as `context`. The clean-up timer then belongs to it, so a
// clean-up never runs on an owner that is already gone, and it fires in the
// owner's thread. Without a context the clean-up runs whatever became of the
// objects it captured, and only on a thread with a running event loop.
inline constexpr std::chrono::milliseconds kSafeFutureDefaultTimeout{30000};
inline constexpr std::chrono::milliseconds kSafeFutureLastDelay{300};

template <class T, class OnTimeout, class OnLast>
[[nodiscard]] QCoro::Task<T> safeFuture(const QObject *context, const Completer<T> &completer,
                                        std::chrono::milliseconds timeout, OnTimeout onTimeout,
                                        OnLast onLast) {
    QTimer::singleShot(timeout + kSafeFutureLastDelay, context, std::move(onLast));
    return withTimeout(completer.future(), timeout, std::move(onTimeout));
}

template <class T, class OnTimeout, class OnLast>
[[nodiscard]] QCoro::Task<T> safeFuture(const QObject *context, const Completer<T> &completer,
                                        OnTimeout onTimeout, OnLast onLast) {
    return safeFuture(context, completer, kSafeFutureDefaultTimeout, std::move(onTimeout),
                      std::move(onLast));
}

template <class T, class OnTimeout, class OnLast>
[[nodiscard]] QCoro::Task<T> safeFuture(const Completer<T> &completer,
                                        std::chrono::milliseconds timeout, OnTimeout onTimeout,
                                        OnLast onLast) {
    QTimer::singleShot(timeout + kSafeFutureLastDelay, std::move(onLast));
    return withTimeout(completer.future(), timeout, std::move(onTimeout));
}

template <class T, class OnTimeout, class OnLast>
[[nodiscard]] QCoro::Task<T> safeFuture(const Completer<T> &completer, OnTimeout onTimeout,
                                        OnLast onLast) {
    return safeFuture(completer, kSafeFutureDefaultTimeout, std::move(onTimeout),
                      std::move(onLast));
}

} // namespace tw
