/*
 * Holds the parts of the record machinery that need no template: building read errors, printing
 * durations, and comparing and hashing JSON by content. Error texts name the wanted kind and the
 * kind found, and a nested read gains its field's key on the way out. jsonDeepEquals and
 * jsonDeepHash must be changed together, since values that compare equal have to hash alike.
 */
#include "models/record.h"

#include <algorithm>
#include <numeric>

namespace tw {

namespace {

const char *foundKind(const Json &j) {
    switch (j.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "an integer";
    case Json::value_t::number_float:
        return "a real number";
    case Json::value_t::string:
        return "a text";
    case Json::value_t::array:
        return "a list";
    case Json::value_t::object:
        return "an object";
    default:
        return "an unknown value";
    }
}

const char *wantedKind(JsonKind kind) {
    switch (kind) {
    case JsonKind::boolean:
        return "a boolean";
    case JsonKind::integer:
        return "an integer";
    case JsonKind::number:
        return "a number";
    case JsonKind::text:
        return "a text";
    case JsonKind::list:
        return "a list";
    case JsonKind::object:
        return "an object";
    case JsonKind::value:
        break;
    }
    return "a value";
}

[[noreturn]] void throwExpected(const std::string &expected, const Json &got) {
    throw JsonReadError(JsonReadError::Kind::WrongType,
                        "expected " + expected + ", found " + foundKind(got));
}

} // namespace

void throwWrongType(JsonKind expected, const Json &got) {
    throwExpected(wantedKind(expected), got);
}

// Puts the key in front just as rethrowWithKey does, for callers that already know it; adding it
// again further out would show it twice.
void throwWrongType(JsonKind expected, const Json &got, const char *key) {
    throw JsonReadError(JsonReadError::Kind::WrongType, std::string(key) + ": expected " +
                                                            wantedKind(expected) + ", found " +
                                                            foundKind(got));
}

void throwNotAnObject(std::string_view record, const Json &got) {
    throwExpected("an object for " + std::string(record), got);
}

void throwNotAName(std::string_view enumeration, const Json &got) {
    throwExpected("a name of " + std::string(enumeration), got);
}

void throwMissingKey(const char *key) {
    throw JsonReadError(JsonReadError::Kind::MissingKey,
                        std::string("Required key \"") + key + "\" is missing or null");
}

// Each enclosing record adds its own key, so the message grows into a path: "total: ..." inside
// subscriptionInfo becomes "subscriptionInfo: total: ...". The kind is passed on, so a missing key
// can still be told from a wrong type.
void rethrowWithKey(const JsonReadError &e, const char *key) {
    throw JsonReadError(e.kind(), std::string(key) + ": " + e.what());
}

QString JsonCodec<Micros>::text(Micros v) {
    // The text form of a duration: H:MM:SS.ffffff, as durations print elsewhere.
    const std::int64_t us = v.count();
    const bool neg = us < 0;
    const std::uint64_t a = neg ? std::uint64_t(-us) : std::uint64_t(us);
    // Hours are not reduced to days, so 25 hours print as 25. For 3723000004 microseconds the
    // parts are 1, 62 % 60 = 2, 3723 % 60 = 3 and 4, giving "1:02:03.000004".
    const std::uint64_t hours = a / 3600000000ULL;
    const std::uint64_t minutes = (a / 60000000ULL) % 60;
    const std::uint64_t seconds = (a / 1000000ULL) % 60;
    const std::uint64_t micros = a % 1000000ULL;
    return QString::asprintf("%s%llu:%02llu:%02llu.%06llu", neg ? "-" : "",
                             (unsigned long long)hours, (unsigned long long)minutes,
                             (unsigned long long)seconds, (unsigned long long)micros);
}

bool jsonDeepEquals(const Json &a, const Json &b) {
    // Must come before the type check: 5 and 5.0 carry different types but count as equal, and so
    // do signed and unsigned integers.
    if (a.is_number() && b.is_number())
        return a == b;
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        // Looks keys up by name, so their order does not matter, whereas == on ordered_json
        // objects compares them in order. With equal sizes and unique keys, finding each key of a
        // in b is enough.
        for (const auto &[k, v] : a.items()) {
            const auto it = b.find(k);
            if (it == b.end() || !jsonDeepEquals(v, *it))
                return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        // Goes element by element instead of using ==, so that objects inside lists also compare
        // without regard to key order.
        for (size_t i = 0; i < a.size(); ++i)
            if (!jsonDeepEquals(a[i], b[i]))
                return false;
        return true;
    }
    return a == b;
}

size_t jsonDeepHash(const Json &j) {
    switch (j.type()) {
    case Json::value_t::object: {
        size_t h = 0x6f;
        // Adding is independent of order, so {"a":1,"b":2} and {"b":2,"a":1} hash alike, as
        // jsonDeepEquals requires. Combining key and value first ties each value to its key.
        for (const auto &[k, v] : j.items())
            h += hashCombine(std::hash<std::string>()(k), jsonDeepHash(v));
        return h;
    }
    case Json::value_t::array: {
        size_t h = 0x61;
        // Here each step feeds the next, so position counts: [1,2] and [2,1] are different values
        // and should normally get different hashes.
        for (const auto &e : j)
            h = hashCombine(h, jsonDeepHash(e));
        return h;
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        // 5 and 5.0 are equal, so they must hash alike.
        return std::hash<double>()(j.get<double>());
    default:
        // The dumped text keeps its quotes, so the string "true" and the boolean true feed
        // different texts to the hash.
        return std::hash<std::string>()(j.dump());
    }
}

} // namespace tw
