#pragma once

// What a platform operation that can fail gives back: its value, or the
// reason it failed, in words a log line or a message can carry. No exception
// crosses the platform layer's interface; this is its one way to fail.
//
//     Result<> applied = backend.apply(setting);
//     if (!applied)
//         log(applied.error());

#include <string>
#include <utility>
#include <variant>

namespace tw::platform {

// Why an operation failed; `return Failure{"..."};` ends one.
struct Failure {
    std::string reason;
};

template <class T = void> class [[nodiscard]] Result {
public:
    Result(T value)
        : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure)
        : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only for a result that is ok().
    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

    // The reason; empty for a result that is ok().
    const std::string &error() const {
        static const std::string none;
        return ok() ? none : std::get<1>(m_state).reason;
    }

private:
    std::variant<T, Failure> m_state;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure)
        : m_ok(false)
        , m_error(std::move(failure.reason)) {}

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    // The reason; empty for a result that is ok().
    const std::string &error() const { return m_error; }

private:
    bool m_ok = true;
    std::string m_error;
};

} // namespace tw::platform
