#pragma once

// The update rule of every state notifier that mirrors the global state: a
// new value counts as a change only when it is not the same as the old one,
// and a change is written back (onUpdate) before any listener hears of it.
//
// "The same" is decided by the value's kind, at compile time:
// - numbers, flags and enumerations by value; doubles bit for bit (so NaN is
//   the same as the same NaN, and -0.0 differs from 0.0);
// - none (an empty optional) is the same as none; an optional with a value is
//   compared by the rule of its value;
// - texts, records and lists by identity: they are held as
//   std::shared_ptr<const T>, so an equal record in a new object is a change;
// - FixedList as it is (its equality is identity).
// Any other type is refused at compile time: wrap it in a shared pointer.

#include "common/fixed_list.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tw {

template <class T> struct UpdateSameness {
    static_assert(!sizeof(T *),
                  "hold texts, records and lists as std::shared_ptr<const T> for the update rule");
};

template <class T>
requires(std::is_integral_v<T> || std::is_enum_v<T>) struct UpdateSameness<T> {
    static bool same(T a, T b) { return a == b; }
};

template <class T>
requires std::is_floating_point_v<T>
struct UpdateSameness<T> {
    static bool same(T a, T b) {
        if constexpr (sizeof(T) == 8)
            return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
        else if constexpr (sizeof(T) == 4)
            return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
        else
            return a == b;
    }
};

template <class T> struct UpdateSameness<std::shared_ptr<const T>> {
    static bool same(const std::shared_ptr<const T> &a, const std::shared_ptr<const T> &b) {
        return a.get() == b.get();
    }
};

template <class T> struct UpdateSameness<FixedList<T>> {
    static bool same(const FixedList<T> &a, const FixedList<T> &b) { return a == b; }
};

template <class T> struct UpdateSameness<std::optional<T>> {
    static bool same(const std::optional<T> &a, const std::optional<T> &b) {
        if (!a || !b)
            return !a && !b;
        return UpdateSameness<T>::same(*a, *b);
    }
};

template <class T> bool isSameForUpdate(const T &previous, const T &next) {
    return UpdateSameness<T>::same(previous, next);
}

// The rule: true (and onUpdate(next) first) when next is not the same as
// previous; false, and nothing written back, otherwise. The caller tells its
// listeners only on true.
template <class T, class OnUpdate>
bool updateShouldNotify(const T &previous, const T &next, OnUpdate &&onUpdate) {
    if (isSameForUpdate(previous, next))
        return false;
    std::forward<OnUpdate>(onUpdate)(next);
    return true;
}

} // namespace tw
