#pragma once

// How one field value is written to JSON, read back, shown in a record's text
// form and hashed. JsonCodec<V> covers the value types records use; a field can
// name another codec when its stored form differs (see record.h).
//
// read() is never called with JSON null: the field reader turns a missing key
// or null into the field's default first. Only std::optional reads null itself
// (inside lists and maps).

#include "common/date_time.h"
#include "enum/enum_traits.h"
#include "models/json_error.h"
#include "models/ordered_map.h"
#include "models/qt_json.h"

#include <QList>
#include <QString>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

namespace tw {

template <class V, class Enable = void> struct JsonCodec;

// Values that may be JSON null inside a list or map.
template <class V> inline constexpr bool kAcceptsNull = false;
template <> inline constexpr bool kAcceptsNull<Json> = true;
template <class V> inline constexpr bool kAcceptsNull<std::optional<V>> = true;

// The kinds of JSON value a reader asks for.
enum class JsonKind { boolean, integer, number, text, list, object, value };

// The failure of a reader that found another kind than it expected:
// "expected an integer, found a text"; with a key, "count: expected ...".
[[noreturn]] void throwWrongType(JsonKind expected, const Json &got);
[[noreturn]] void throwWrongType(JsonKind expected, const Json &got, const char *key);
// A record's reader given something other than an object ("expected an object
// for Plan, found a list"), an enumeration's given something other than a text.
[[noreturn]] void throwNotAnObject(std::string_view record, const Json &got);
[[noreturn]] void throwNotAName(std::string_view enumeration, const Json &got);

// Order-insensitive deep equality and hash of JSON values (5 equals 5.0).
bool jsonDeepEquals(const Json &a, const Json &b);
size_t jsonDeepHash(const Json &j);

inline size_t hashCombine(size_t seed, size_t h) {
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

template <> struct JsonCodec<bool> {
    static Json write(bool v) { return v; }
    static bool read(const Json &j) {
        if (!j.is_boolean())
            throwWrongType(JsonKind::boolean, j);
        return j.get<bool>();
    }
    static QString text(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
    static size_t hash(bool v) { return std::hash<bool>()(v); }
};

namespace detail {
// A JSON integer as I. Outside I's range it saturates: an unsigned
// 18446744073709551615 reads as the largest I, never as a negative number.
template <class I> I integerOf(const Json &j) {
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        return u > std::uint64_t(std::numeric_limits<I>::max()) ? std::numeric_limits<I>::max()
                                                                : I(u);
    }
    const auto v = j.get<std::int64_t>();
    if constexpr (sizeof(I) < sizeof(std::int64_t) || std::is_unsigned_v<I>) {
        if (v > std::int64_t(std::numeric_limits<I>::max()))
            return std::numeric_limits<I>::max();
        if (v < std::int64_t(std::numeric_limits<I>::lowest()))
            return std::numeric_limits<I>::lowest();
    }
    return I(v);
}
} // namespace detail

template <class I>
concept IntegerValue = std::is_integral_v<I> && !std::is_same_v<I, bool>;

// Integers: any JSON number is accepted; a fraction is truncated toward zero.
template <class I> struct JsonCodec<I, std::enable_if_t<IntegerValue<I>>> {
    static Json write(I v) { return v; }
    static I read(const Json &j) {
        if (j.is_number_integer() || j.is_number_unsigned())
            return detail::integerOf<I>(j);
        if (j.is_number_float()) {
            // Truncate toward zero; out-of-range reals saturate instead of
            // overflowing the cast.
            const double d = j.get<double>();
            if (std::isnan(d))
                throwWrongType(JsonKind::integer, j);
            if (d >= double(std::numeric_limits<I>::max()))
                return std::numeric_limits<I>::max();
            if (d <= double(std::numeric_limits<I>::lowest()))
                return std::numeric_limits<I>::lowest();
            return I(d);
        }
        throwWrongType(JsonKind::integer, j);
    }
    static QString text(I v) { return QString::number(v); }
    static size_t hash(I v) { return std::hash<I>()(v); }
};

// Integers read strictly, for fields that a reader takes as integers only: a
// real is a type failure there, 12.5 and 100.0 alike. Name it in a field
// table as field<StrictInt>(...); it also covers optional and list fields.
template <class V> struct StrictInt;

template <IntegerValue I> struct StrictInt<I> : JsonCodec<I> {
    static I read(const Json &j) {
        if (!j.is_number_integer() && !j.is_number_unsigned())
            throwWrongType(JsonKind::integer, j);
        return detail::integerOf<I>(j);
    }
};

template <class V> struct StrictInt<std::optional<V>> : JsonCodec<std::optional<V>> {
    static std::optional<V> read(const Json &j) {
        if (j.is_null())
            return std::nullopt;
        return StrictInt<V>::read(j);
    }
};

template <class V> struct StrictInt<QList<V>> : JsonCodec<QList<V>> {
    static QList<V> read(const Json &j) {
        if (!j.is_array())
            throwWrongType(JsonKind::list, j);
        QList<V> out;
        out.reserve(qsizetype(j.size()));
        for (const auto &e : j)
            out.append(StrictInt<V>::read(e));
        return out;
    }
};

template <> struct JsonCodec<double> {
    static Json write(double v) { return v; }
    static double read(const Json &j) {
        if (!j.is_number())
            throwWrongType(JsonKind::number, j);
        return j.get<double>();
    }
    static QString text(double v) { return realToText(v); }
    static size_t hash(double v) { return std::hash<double>()(v == 0.0 ? 0.0 : v); }
};

template <> struct JsonCodec<QString> {
    static Json write(const QString &v) { return toStd(v); }
    static QString read(const Json &j) {
        if (!j.is_string())
            throwWrongType(JsonKind::text, j);
        return jsonString(j);
    }
    static QString text(const QString &v) { return v; }
    static size_t hash(const QString &v) { return qHash(v); }
};

// Any JSON value, kept as it came (numbers keep integer or fraction).
template <> struct JsonCodec<Json> {
    static Json write(const Json &v) { return v; }
    static Json read(const Json &j) { return j; }
    static QString text(const Json &v) { return jsonToText(v); }
    static size_t hash(const Json &v) { return jsonDeepHash(v); }
};

template <AppEnum E> struct JsonCodec<E> {
    static Json write(E v) { return toStd(enumJsonName(v)); }
    static E read(const Json &j) {
        if (!j.is_string())
            throwNotAName(EnumTraits<E>::typeName, j);
        const std::string &text = j.get_ref<const std::string &>();
        if (const auto value = findEnumByJsonName<E>(text))
            return *value;
        throw JsonReadError(JsonReadError::Kind::BadEnum, enumNameErrorText<E>(text));
    }
    static QString text(E v) { return enumToString(v); }
    static size_t hash(E v) { return std::hash<int>()(int(v)); }
};

// Stored times: local ISO-8601 text.
template <> struct JsonCodec<DateTime> {
    static Json write(const DateTime &v) { return toStd(v.toIsoLocal()); }
    static DateTime read(const Json &j) {
        if (!j.is_string())
            throwWrongType(JsonKind::text, j);
        auto d = DateTime::parseIso(jsonString(j));
        if (!d)
            throw JsonReadError(JsonReadError::Kind::BadFormat,
                                "not a date and time: " + j.get<std::string>());
        return *d;
    }
    static QString text(const DateTime &v) { return v.toIsoLocal(); }
    static size_t hash(const DateTime &v) { return qHash(v); }
};

// Durations: whole microseconds.
template <> struct JsonCodec<Micros> {
    static Json write(Micros v) { return std::int64_t(v.count()); }
    static Micros read(const Json &j) { return Micros(JsonCodec<std::int64_t>::read(j)); }
    static QString text(Micros v);
    static size_t hash(Micros v) { return std::hash<std::int64_t>()(v.count()); }
};

template <class V> struct JsonCodec<std::optional<V>> {
    static Json write(const std::optional<V> &v) {
        return v ? JsonCodec<V>::write(*v) : Json(nullptr);
    }
    static std::optional<V> read(const Json &j) {
        if (j.is_null())
            return std::nullopt;
        return JsonCodec<V>::read(j);
    }
    static QString text(const std::optional<V> &v) {
        return v ? JsonCodec<V>::text(*v) : QStringLiteral("null");
    }
    static size_t hash(const std::optional<V> &v) { return v ? JsonCodec<V>::hash(*v) : 0; }
};

template <class V> struct JsonCodec<QList<V>> {
    static Json write(const QList<V> &list) {
        Json arr = Json::array();
        for (const auto &v : list)
            arr.push_back(JsonCodec<V>::write(v));
        return arr;
    }
    static QList<V> read(const Json &j) {
        if (!j.is_array())
            throwWrongType(JsonKind::list, j);
        QList<V> out;
        out.reserve(qsizetype(j.size()));
        for (const auto &e : j) {
            if (e.is_null() && !kAcceptsNull<V>)
                throwWrongType(JsonKind::value, e);
            out.append(JsonCodec<V>::read(e));
        }
        return out;
    }
    static QString text(const QList<V> &list) {
        QString out = QStringLiteral("[");
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i)
                out += QStringLiteral(", ");
            out += JsonCodec<V>::text(list[i]);
        }
        return out + u']';
    }
    static size_t hash(const QList<V> &list) {
        size_t h = 0x51;
        for (const auto &v : list)
            h = hashCombine(h, JsonCodec<V>::hash(v));
        return h;
    }
};

template <class V> struct JsonCodec<OrderedSet<V>> {
    static Json write(const OrderedSet<V> &set) { return JsonCodec<QList<V>>::write(set.values()); }
    static OrderedSet<V> read(const Json &j) {
        OrderedSet<V> out;
        for (const auto &v : JsonCodec<QList<V>>::read(j))
            out.insert(v);
        return out;
    }
    static QString text(const OrderedSet<V> &set) {
        QString t = JsonCodec<QList<V>>::text(set.values());
        return u'{' + t.mid(1, t.size() - 2) + u'}';
    }
    static size_t hash(const OrderedSet<V> &set) {
        size_t h = 0x53;
        for (const auto &v : set)
            h += JsonCodec<V>::hash(v); // order-insensitive
        return h;
    }
};

template <class V> struct JsonCodec<OrderedMap<QString, V>> {
    using Map = OrderedMap<QString, V>;
    static Json write(const Map &map) {
        Json obj = Json::object();
        for (const auto &[k, v] : map)
            obj[toStd(k)] = JsonCodec<V>::write(v);
        return obj;
    }
    static Map read(const Json &j) {
        if (!j.is_object())
            throwWrongType(JsonKind::object, j);
        Map out;
        for (const auto &[k, v] : j.items()) {
            if (v.is_null() && !kAcceptsNull<V>)
                throwWrongType(JsonKind::value, v);
            out.insert(fromStd(k), JsonCodec<V>::read(v));
        }
        return out;
    }
    static QString text(const Map &map) {
        QString out = QStringLiteral("{");
        bool first = true;
        for (const auto &[k, v] : map) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += k + QStringLiteral(": ") + JsonCodec<V>::text(v);
        }
        return out + u'}';
    }
    static size_t hash(const Map &map) {
        size_t h = 0x4d;
        for (const auto &[k, v] : map)
            h += hashCombine(qHash(k), JsonCodec<V>::hash(v)); // order-insensitive
        return h;
    }
};

} // namespace tw
