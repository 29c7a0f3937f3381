#pragma once

// Which instance of the app this process is: the main one, with the window, or
// the second one that hosts the in-process engine library (started by the
// command-line mode of service_entry.h). Set once at start, before any other
// thread runs; read from any thread (logging reads it for every line).

#include <atomic>

namespace tw {

namespace detail {
inline std::atomic<bool> &serviceIsolateFlag() {
    static std::atomic<bool> flag{false};
    return flag;
}
} // namespace detail

inline bool isServiceIsolate() {
    return detail::serviceIsolateFlag().load(std::memory_order_relaxed);
}

inline void setServiceIsolate(bool value) {
    detail::serviceIsolateFlag().store(value, std::memory_order_relaxed);
}

} // namespace tw
