#pragma once

// A one-shot source of a pending result: whoever holds the Completer completes
// it once, with a value or an error; every coroutine that awaits future() gets
// that outcome. Later completions are ignored. Copies of a Completer share one
// state, so it can sit in a map of pending requests while a coroutine awaits it.
//
// Awaiting coroutines resume inside complete()/completeError(), on the thread
// that completes (the UI thread in this app). A completer that is never
// completed leaves its waiters suspended for good: complete it (with a
// fallback) once nobody needs the result, as request tables do.

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tw {

template <class T> class Completer {
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;
    };

    // Holds a plain pointer: GCC 12 may destroy a co_await temporary twice, so
    // it must have a trivial destructor. future() keeps the state alive.
    struct Awaiter {
        State *state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };

public:
    Completer()
        : m_state(std::make_shared<State>()) {}

    bool isCompleted() const { return m_state->done; }

    // False when the completer was already completed (the value is dropped).
    bool complete(T value) {
        if (m_state->done)
            return false;
        m_state->value = std::move(value);
        finish();
        return true;
    }

    bool completeError(std::exception_ptr error) {
        if (m_state->done)
            return false;
        m_state->error = std::move(error);
        finish();
        return true;
    }

    // The outcome: the value, or the error rethrown.
    [[nodiscard]] QCoro::Task<T> future() const {
        const std::shared_ptr<State> state = m_state;
        Awaiter finishing{state.get()};
        co_await finishing;
        if (state->error)
            std::rethrow_exception(state->error);
        // A copy: this QCoro's co_return moves from an lvalue, and the value
        // must stay for the other waiters.
        co_return T(*state->value);
    }

private:
    void finish() {
        const std::shared_ptr<State> keep = m_state; // a waiter may drop the last other copy
        keep->done = true;
        auto waiters = std::move(keep->waiters);
        keep->waiters.clear();
        for (auto handle : waiters)
            handle.resume();
    }

    std::shared_ptr<State> m_state;
};

} // namespace tw
