#pragma once

// The one place where Qt value types meet nlohmann's JSON.
//
// Records keep their JSON as nlohmann::ordered_json: it keeps the key order of
// a record and the difference between 5 and 5.0, which Qt's JSON classes lose.

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace tw {

using Json = nlohmann::ordered_json;

inline std::string toStd(const QString &s) {
    const QByteArray utf8 = s.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

inline QString fromStd(const std::string &s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The text of a JSON string value (no check of the kind: callers check first).
inline QString jsonString(const Json &j) {
    return fromStd(j.get_ref<const std::string &>());
}

inline Json toJson(const QString &s) {
    return Json(toStd(s));
}

inline Json toJson(const QStringList &list) {
    Json arr = Json::array();
    for (const auto &s : list)
        arr.push_back(toStd(s));
    return arr;
}

// Parses a JSON text; none when it is not JSON. Invalid UTF-8 in strings is
// not an error here: nlohmann only checks UTF-8 when writing.
std::optional<Json> parseJson(const QByteArray &text);
std::optional<Json> parseJson(const QString &text);

// Compact JSON text. Invalid UTF-8 is replaced rather than throwing.
QString dumpJson(const Json &j);
QByteArray dumpJsonUtf8(const Json &j);

// The text of a JSON value inside a record's text form: strings raw,
// null as "null", arrays as "[a, b]", objects as "{k: v}", reals with a fraction.
QString jsonToText(const Json &j);

// A real as the text form shows it: 900.0, 1.5, 1e+21.
QString realToText(double v);

} // namespace tw
