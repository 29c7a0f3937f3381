#pragma once

// What counts as a real change: two values are the same when they compare
// equal by their type's own rule. Records compare field by field, numbers by
// value (a NaN is the same as a NaN, so it never counts as a change again),
// bounded lists (FixedList) by identity, as their type defines.

#include <cmath>
#include <type_traits>

namespace tw::reactive {

template <class T> bool valueEquals(const T &a, const T &b) {
    if constexpr (std::is_floating_point_v<T>)
        return a == b || (std::isnan(a) && std::isnan(b));
    else
        return a == b;
}

} // namespace tw::reactive
