#pragma once

// Records: immutable value types declared by a field table.
//
// A record is a plain struct whose members carry their defaults, plus
//
//     TW_RECORD(Dav)
//     static auto fields() {
//         return std::tuple{
//             tw::field("uri", &Dav::uri, tw::Required),
//             tw::field("user", &Dav::user, tw::Required),
//             tw::field("password", &Dav::password, tw::NoJson | tw::NoText),
//             tw::field("fileName", &Dav::fileName),
//         };
//     }
//
// and gets, from the table alone:
//   - equality and hash over every field (tw::operator==, qHash, std::hash);
//   - the text form "Dav(uri: ..., user: ..., fileName: backup.zip)";
//   - JSON in declared key order (tw::toJson) and the lenient reader
//     (tw::fromJson<Dav>): a missing key or null keeps the member's default,
//     unknown keys are ignored, a wrong kind, a bad enum name or a missing
//     required key fails the whole read with JsonReadError;
//   - tw::copyWith(record, [](Dav &d) { d.fileName = ...; }) for changed copies.
//
// A field whose JSON key differs from its name uses tw::fieldKey; a field with
// its own stored form names a codec: tw::field<MyCodec>(...), and a field read
// as a whole integer only, tw::field<tw::StrictInt>(...). A record that
// needs a hand-written reader or writer defines
//     static Dav readJson(const tw::Json &);   Json writeJson() const;
// and every nested use (lists, maps, optional fields) picks it up.

#include "models/json_codec.h"

#include <QHashFunctions>

#include <string>
#include <string_view>
#include <tuple>

namespace tw {

enum FieldFlag : unsigned {
    Required = 1u, // a missing key or null fails the read
    NoText = 2u,   // left out of the text form (secrets)
    NoJson = 4u,   // neither written nor read (kept elsewhere, e.g. credential store)
};

template <class R, class V, class C> struct FieldDef {
    using Record = R;
    using Value = V;
    using Codec = C;
    const char *name;
    const char *key;
    V R::*member;
    unsigned flags;
};

template <class C = void, class R, class V>
constexpr auto field(const char *name, V R::*member, unsigned flags = 0) {
    using Codec = std::conditional_t<std::is_void_v<C>, JsonCodec<V>, C>;
    return FieldDef<R, V, Codec>{name, name, member, flags};
}

template <class C = void, class R, class V>
constexpr auto fieldKey(const char *name, const char *key, V R::*member, unsigned flags = 0) {
    using Codec = std::conditional_t<std::is_void_v<C>, JsonCodec<V>, C>;
    return FieldDef<R, V, Codec>{name, key, member, flags};
}

// A codec template given by name (field<StrictInt>(...)) is applied to the
// field's own type.
template <template <class> class C, class R, class V>
constexpr auto field(const char *name, V R::*member, unsigned flags = 0) {
    return FieldDef<R, V, C<V>>{name, name, member, flags};
}

template <template <class> class C, class R, class V>
constexpr auto fieldKey(const char *name, const char *key, V R::*member, unsigned flags = 0) {
    return FieldDef<R, V, C<V>>{name, key, member, flags};
}

#define TW_RECORD(Type) static constexpr std::string_view typeName = #Type;

template <class R>
concept Record = requires {
    R::typeName;
    R::fields();
};

template <class R>
concept HasCustomReader = requires(const Json &j) {
    { R::readJson(j) } -> std::same_as<R>;
};

template <class R>
concept HasCustomWriter = requires(const R &r) {
    { r.writeJson() } -> std::same_as<Json>;
};

template <class R, class Fn> void forEachField(Fn &&fn) {
    std::apply([&](const auto &...f) { (fn(f), ...); }, R::fields());
}

// Generic writer: every field (but NoJson ones) in declared order.
template <Record R> Json recordToJson(const R &r) {
    Json obj = Json::object();
    forEachField<R>([&](const auto &f) {
        if (f.flags & NoJson)
            return;
        using F = std::decay_t<decltype(f)>;
        obj[f.key] = F::Codec::write(r.*(f.member));
    });
    return obj;
}

[[noreturn]] void throwMissingKey(const char *key);
[[noreturn]] void rethrowWithKey(const JsonReadError &e, const char *key);

// The walk every record reader makes: j must be an object; a field without
// JSON, or whose key is missing or null, keeps its default (a required one
// fails the read); every other field's value goes to
// readField(record, field, value).
template <Record R, class ReadField> R readRecordFields(const Json &j, ReadField &&readField) {
    if (!j.is_object())
        throwNotAnObject(R::typeName, j);
    R r{};
    forEachField<R>([&](const auto &f) {
        if (f.flags & NoJson)
            return;
        const auto it = j.find(f.key);
        if (it == j.end() || it->is_null()) {
            if (f.flags & Required)
                throwMissingKey(f.key);
            return;
        }
        readField(r, f, *it);
    });
    return r;
}

// Generic reader.
template <Record R> R recordFromJson(const Json &j) {
    return readRecordFields<R>(j, [](R &r, const auto &f, const Json &value) {
        using F = std::decay_t<decltype(f)>;
        try {
            r.*(f.member) = F::Codec::read(value);
        } catch (const JsonReadError &e) {
            rethrowWithKey(e, f.key);
        }
    });
}

template <Record R> QString recordToString(const R &r) {
    QString out = QString::fromLatin1(R::typeName.data(), qsizetype(R::typeName.size())) + u'(';
    bool first = true;
    forEachField<R>([&](const auto &f) {
        if (f.flags & NoText)
            return;
        using F = std::decay_t<decltype(f)>;
        if (!first)
            out += QStringLiteral(", ");
        first = false;
        out += QLatin1String(f.name) + QStringLiteral(": ") + F::Codec::text(r.*(f.member));
    });
    return out + u')';
}

template <Record R> bool recordEquals(const R &a, const R &b) {
    bool eq = true;
    forEachField<R>([&](const auto &f) {
        if (!eq)
            return;
        using V = typename std::decay_t<decltype(f)>::Value;
        if constexpr (std::is_same_v<V, Json>)
            eq = jsonDeepEquals(a.*(f.member), b.*(f.member));
        else
            eq = (a.*(f.member) == b.*(f.member));
    });
    return eq;
}

template <Record R> size_t recordHash(const R &r, size_t seed = 0) {
    size_t h =
        hashCombine(seed, qHash(QLatin1String(R::typeName.data(), qsizetype(R::typeName.size()))));
    forEachField<R>([&](const auto &f) {
        using F = std::decay_t<decltype(f)>;
        h = hashCombine(h, F::Codec::hash(r.*(f.member)));
    });
    return h;
}

// Nested records inside lists, maps and optionals.
template <Record R> struct JsonCodec<R> {
    static Json write(const R &r) {
        if constexpr (HasCustomWriter<R>)
            return r.writeJson();
        else
            return recordToJson(r);
    }
    static R read(const Json &j) {
        if constexpr (HasCustomReader<R>)
            return R::readJson(j);
        else
            return recordFromJson<R>(j);
    }
    static QString text(const R &r) { return recordToString(r); }
    static size_t hash(const R &r) { return recordHash(r); }
};

// The public face: tw::toJson(record), tw::fromJson<Record>(json), tw::toString(record).
template <Record R> Json toJson(const R &r) {
    return JsonCodec<R>::write(r);
}

template <Record R> R fromJson(const Json &j) {
    return JsonCodec<R>::read(j);
}

template <Record R> QString toString(const R &r) {
    return recordToString(r);
}

template <Record R, class Fn> R copyWith(const R &r, Fn &&change) {
    R copy = r;
    change(copy);
    return copy;
}

template <Record R> bool operator==(const R &a, const R &b) {
    return recordEquals(a, b);
}

template <Record R> size_t qHash(const R &r, size_t seed = 0) {
    return recordHash(r, seed);
}

} // namespace tw

template <class R>
requires tw::Record<R>
struct std::hash<R> {
    size_t operator()(const R &r) const { return tw::recordHash(r); }
};
