/*
 * Scales byte counts for display and builds traffic samples from the engine's JSON. Each text form
 * takes its number and unit from trafficValueShow, so the two agree. fromMap checks both counts
 * before constructing, so a reply of the wrong shape throws and yields no sample.
 */
#include "models/traffic.h"

#include "common/num_ext.h"

#include <QDateTime>

namespace tw {

TrafficValueShow TrafficValue::trafficValueShow() const {
    constexpr double kb = 1024.0;
    constexpr double mb = kb * 1024.0;
    constexpr double gb = mb * 1024.0;
    constexpr double tb = gb * 1024.0;
    const double v = double(m_value);
    // Tested from the largest unit down, so the first match wins: 1536 fails the first three tests
    // and gives 1.5 KB. A negative count passes none and stays in B.
    if (v > tb)
        return {v / tb, TrafficUnit::TB};
    if (v > gb)
        return {v / gb, TrafficUnit::GB};
    if (v > mb)
        return {v / mb, TrafficUnit::MB};
    if (v > kb)
        return {v / kb, TrafficUnit::KB};
    return {v, TrafficUnit::B};
}

QString TrafficValue::showValue() const {
    return numFixed(trafficValueShow().value);
}

QString TrafficValue::showUnit() const {
    return enumName(trafficValueShow().unit);
}

QString TrafficValue::show() const {
    return showValue() + u' ' + showUnit();
}

QString TrafficValue::toString() const {
    return showValue() + showUnit();
}

// The id is part of equality, so equal counts sampled at different milliseconds are unequal
// samples.
Traffic::Traffic(std::optional<std::int64_t> up, std::optional<std::int64_t> down)
    : Traffic(QDateTime::currentMSecsSinceEpoch(), up.value_or(0), down.value_or(0)) {}

Traffic::Traffic(std::int64_t id, std::int64_t up, std::int64_t down)
    : m_id(id)
    , m_up(up)
    , m_down(down) {}

namespace {
std::optional<std::int64_t> readCount(const Json &map, const char *key) {
    const auto it = map.find(key);
    // An absent key and a null are both "no count", which the constructor turns into 0.
    if (it == map.end() || it->is_null())
        return std::nullopt;
    if (!it->is_number_integer() && !it->is_number_unsigned())
        throwWrongType(JsonKind::integer, *it, key);
    return it->get<std::int64_t>();
}
} // namespace

Traffic Traffic::fromMap(const Json &map) {
    if (!map.is_object())
        throwWrongType(JsonKind::object, map);
    const auto up = readCount(map, "up");
    const auto down = readCount(map, "down");
    return Traffic(up, down);
}

QString Traffic::toString() const {
    return m_up.toString() + QStringLiteral("↑ ") + m_down.toString() + QStringLiteral("↓");
}

} // namespace tw
