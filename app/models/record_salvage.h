#pragma once

// Reading a stored record that an older version, a hand edit or a damaged
// disk may have spoilt in places, keeping everything that still reads. Where
// the plain reader (record.h) fails as a whole, this one falls back field by
// field:
//   - a field whose value does not read (a wrong kind, a bad name) keeps its
//     default alone and is named in `dropped`, with the reason
//     ("appSetting.testUrl: expected a text, found an integer");
//   - a nested record read by its field table is read the same way, so one
//     bad value deep inside costs only that value;
//   - in a list of such records, an element that can't be made at all (not
//     an object, a required key missing or unreadable) is left out alone;
//   - a required key that is missing or does not read fails the record it
//     belongs to, as in the plain reader.
// A field with a codec of its own and a record with a hand-written reader
// are read as a whole by them, and fall back as a whole.
//
//     QStringList dropped;
//     const Config config = salvageFromJson<Config>(json, dropped);

#include "models/record.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>

namespace tw {

namespace salvage_detail {

// Records read field by field here: those read by their field table.
template <class V> inline constexpr bool kByFields = false;
template <Record R> inline constexpr bool kByFields<R> = !HasCustomReader<R>;

template <class V> struct ListOf { using Element = void; };
template <class V> struct ListOf<QList<V>> { using Element = V; };
template <class V> struct OptionalOf { using Element = void; };
template <class V> struct OptionalOf<std::optional<V>> { using Element = V; };

template <class E> constexpr bool byFields() {
    if constexpr (std::is_void_v<E>)
        return false;
    else
        return kByFields<E>;
}

QString keyPath(const QString &path, const char *key);
QString elementPath(const QString &path, qsizetype index);
QString droppedLine(const QString &path, const JsonReadError &error);

template <class R> R record(const Json &j, const QString &path, QStringList &dropped);

template <class Codec, class V> V value(const Json &j, const QString &path, QStringList &dropped) {
    using ListElement = typename ListOf<V>::Element;
    using OptionalElement = typename OptionalOf<V>::Element;
    if constexpr (!std::is_same_v<Codec, JsonCodec<V>>) {
        return Codec::read(j);
    } else if constexpr (kByFields<V>) {
        return record<V>(j, path, dropped);
    } else if constexpr (byFields<OptionalElement>()) {
        if (j.is_null())
            return std::nullopt;
        return record<OptionalElement>(j, path, dropped);
    } else if constexpr (byFields<ListElement>()) {
        if (!j.is_array())
            throwWrongType(JsonKind::list, j);
        V out;
        for (qsizetype i = 0; i < qsizetype(j.size()); ++i) {
            const QString at = elementPath(path, i);
            QStringList inside;
            try {
                out.append(record<ListElement>(j[size_t(i)], at, inside));
                dropped += inside;
            } catch (const JsonReadError &e) {
                dropped.append(droppedLine(at, e));
            }
        }
        return out;
    } else {
        return Codec::read(j);
    }
}

template <class R> R record(const Json &j, const QString &path, QStringList &dropped) {
    return readRecordFields<R>(j, [&](R &r, const auto &f, const Json &stored) {
        using F = std::decay_t<decltype(f)>;
        const QString at = keyPath(path, f.key);
        // What a part dropped counts only when the part itself is kept.
        QStringList inside;
        try {
            r.*(f.member) = value<typename F::Codec, typename F::Value>(stored, at, inside);
            dropped += inside;
        } catch (const JsonReadError &e) {
            if (f.flags & Required)
                rethrowWithKey(e, f.key);
            dropped.append(droppedLine(at, e));
        }
    });
}

} // namespace salvage_detail

// Throws JsonReadError only when the record itself can't be made: the value
// is not an object, or a required key of the record is missing or unreadable.
template <Record R> R salvageFromJson(const Json &j, QStringList &dropped) {
    return salvage_detail::record<R>(j, QString(), dropped);
}

} // namespace tw
