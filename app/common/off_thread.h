#pragma once

// Work run on Qt's thread pool and awaited: its value reaches the awaiting
// coroutine, and so does the very exception it raised (a bare QFuture would
// hand back a QUnhandledException in its place). A header template over Qt
// Concurrent and QCoro: code that uses it links both itself.
//
//     auto decoding = runOffThread([reply] { return buildProxyGroups(reply); });
//     const QList<Group> groups = co_await decoding;

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace tw {

template <class Work>
[[nodiscard]] auto runOffThread(Work work) -> QCoro::Task<std::invoke_result_t<Work &>> {
    using Value = std::invoke_result_t<Work &>;
    using Kept = std::conditional_t<std::is_void_v<Value>, std::monostate, Value>;
    // What crosses back to the awaiting thread. The exception travels inside
    // it only to be raised again below: callers never see it as a value.
    struct Outcome {
        std::optional<Kept> value;
        std::exception_ptr failure;
    };
    auto guarded = [work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            if constexpr (std::is_void_v<Value>) {
                work();
                outcome.value.emplace();
            } else {
                outcome.value.emplace(work());
            }
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    };
    QFuture<Outcome> running = QtConcurrent::run(std::move(guarded));
    Outcome outcome = co_await running;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    if constexpr (!std::is_void_v<Value>)
        co_return std::move(*outcome.value);
}

} // namespace tw
