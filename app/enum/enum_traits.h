#pragma once

// Names, JSON names and text form of the app's enumerations.
//
// Each enumeration declares one EnumTraits specialisation listing its values in
// declaration order. A value's JSON name is its name unless the entry gives
// another one (which may be the empty text). Decoding is exact and
// case-sensitive; a failure names the bad text and every valid JSON name.

#include <QList>
#include <QString>

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tw {

template <class E> struct EnumEntry {
    E value;
    const char *name;
    const char *json = nullptr; // nullptr: same as name
};

template <class E>
struct EnumTraits; // static constexpr std::string_view typeName; static constexpr EnumEntry<E>
                   // entries[]

template <class E>
concept AppEnum = std::is_enum_v<E> && requires {
    EnumTraits<E>::typeName;
    EnumTraits<E>::entries;
};

template <AppEnum E> constexpr std::span<const EnumEntry<E>> enumEntries() {
    return std::span<const EnumEntry<E>>(EnumTraits<E>::entries);
}

template <AppEnum E> constexpr const EnumEntry<E> &enumEntry(E value) {
    for (const auto &e : enumEntries<E>())
        if (e.value == value)
            return e;
    return enumEntries<E>().front(); // unreachable for declared values
}

// The value's declared name ("fakeIp").
template <AppEnum E> QString enumName(E value) {
    return QString::fromUtf8(enumEntry(value).name);
}

// The value's JSON name ("fake-ip").
template <AppEnum E> QString enumJsonName(E value) {
    const auto &e = enumEntry(value);
    return QString::fromUtf8(e.json ? e.json : e.name);
}

// The text form: "DnsMode.fakeIp".
template <AppEnum E> QString enumToString(E value) {
    return QString::fromUtf8(EnumTraits<E>::typeName.data(), EnumTraits<E>::typeName.size()) +
           u'.' + enumName(value);
}

template <AppEnum E> QList<E> enumValues() {
    QList<E> values;
    for (const auto &e : enumEntries<E>())
        values.append(e.value);
    return values;
}

template <AppEnum E> int enumIndex(E value) {
    int i = 0;
    for (const auto &e : enumEntries<E>()) {
        if (e.value == value)
            return i;
        ++i;
    }
    return -1;
}

// A text that is none of an enumeration's JSON names. what() names the text
// and every valid name.
class EnumNameError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The value whose JSON name is exactly `text`; none otherwise. Builds no text,
// so decoding stays cheap.
template <AppEnum E> std::optional<E> findEnumByJsonName(std::string_view text) {
    for (const auto &e : enumEntries<E>())
        if (text == (e.json ? e.json : e.name))
            return e.value;
    return std::nullopt;
}

// Every JSON name in declaration order, joined by ", "; an empty name shows as
// nothing between its separators (", 127.0.0.1:9090").
template <AppEnum E> std::string enumJsonNameList() {
    std::string names;
    bool first = true;
    for (const auto &e : enumEntries<E>()) {
        if (!first)
            names += ", ";
        first = false;
        names += e.json ? e.json : e.name;
    }
    return names;
}

// The failure text for `bad`: the text in quotes and the valid names.
template <AppEnum E> std::string enumNameErrorText(std::string_view bad) {
    return "\"" + std::string(bad) +
           "\" is not one of the supported values: " + enumJsonNameList<E>();
}

// Decodes a JSON name; throws EnumNameError naming the text and the valid names.
template <AppEnum E> E enumFromJsonName(std::string_view text) {
    if (const auto value = findEnumByJsonName<E>(text))
        return *value;
    throw EnumNameError(enumNameErrorText<E>(text));
}

template <AppEnum E> E enumFromJsonName(const QString &text) {
    return enumFromJsonName<E>(text.toStdString());
}

// Lookup by declared name, for settings screens and hot keys; none when unknown.
template <AppEnum E> std::optional<E> enumFromName(const QString &name) {
    for (const auto &e : enumEntries<E>())
        if (name == QLatin1String(e.name))
            return e.value;
    return std::nullopt;
}

} // namespace tw
