#pragma once

// Byte counts as the engine reports them, and how they are shown.
//
// TrafficValue::show picks the unit by strict comparison: a count must be
// *above* 1024, 2^20, 2^30 or 2^40 bytes to be shown in KB, MB, GB or TB
// (1024 bytes show as "1024 B", 1048576 as "1024 KB"), with two decimals and
// trailing zeros dropped.

#include "enum/enums.h"
#include "models/record.h"

#include <optional>

namespace tw {

struct TrafficValueShow {
    double value = 0;
    TrafficUnit unit = TrafficUnit::B;
};

class TrafficValue {
public:
    TrafficValue() = default;
    explicit TrafficValue(std::int64_t value)
        : m_value(value) {}

    std::int64_t value() const { return m_value; }

    TrafficValueShow trafficValueShow() const;
    QString showValue() const; // "1.5"
    QString showUnit() const;  // "KB"
    QString show() const;      // "1.5 KB"
    QString toString() const;  // "1.5KB"

    friend bool operator==(const TrafficValue &a, const TrafficValue &b) {
        return a.m_value == b.m_value;
    }
    friend size_t qHash(const TrafficValue &v, size_t seed = 0) { return ::qHash(v.m_value, seed); }

private:
    std::int64_t m_value = 0;
};

// One traffic sample (bytes per second) or the running totals.
class Traffic {
public:
    // A missing count is 0; id is the current time in epoch milliseconds.
    Traffic()
        : Traffic(std::nullopt, std::nullopt) {}
    explicit Traffic(std::optional<std::int64_t> up,
                     std::optional<std::int64_t> down = std::nullopt);
    Traffic(std::int64_t id, std::int64_t up, std::int64_t down);

    // The engine's traffic reply: "up" and "down", each an integer or null.
    // A real number or any other kind fails with WrongType.
    static Traffic fromMap(const Json &map);

    std::int64_t id() const { return m_id; }
    TrafficValue up() const { return m_up; }
    TrafficValue down() const { return m_down; }

    // "1.5KB↑ 0B↓"
    QString toString() const;

    friend bool operator==(const Traffic &a, const Traffic &b) {
        return a.m_id == b.m_id && a.m_up == b.m_up && a.m_down == b.m_down;
    }
    friend size_t qHash(const Traffic &t, size_t seed = 0) {
        return (::qHash(t.m_id) ^ ::qHash(t.m_up.value()) ^ ::qHash(t.m_down.value())) ^ seed;
    }

private:
    std::int64_t m_id;
    TrafficValue m_up;
    TrafficValue m_down;
};

template <> struct JsonCodec<Traffic> {
    static Json write(const Traffic &t) {
        return Json{{"up", t.up().value()}, {"down", t.down().value()}};
    }
    static Traffic read(const Json &j) { return Traffic::fromMap(j); }
    static QString text(const Traffic &t) { return t.toString(); }
    static size_t hash(const Traffic &t) { return qHash(t); }
};

} // namespace tw
