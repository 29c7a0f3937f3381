/*
 * Converts between JSON values and text in two separate forms. parseJson and dumpJson handle real
 * JSON, with the QString versions going through the UTF-8 ones. jsonToText and realToText make a
 * readable form that is not meant to be parsed back.
 */
#include "models/qt_json.h"

#include <charconv>
#include <cmath>

namespace tw {

std::optional<Json> parseJson(const QByteArray &text) {
    // With exceptions off, bad input yields a discarded value, which becomes none. The text "null"
    // is valid and gives a JSON null, not none.
    Json j = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (j.is_discarded())
        return std::nullopt;
    return j;
}

std::optional<Json> parseJson(const QString &text) {
    return parseJson(text.toUtf8());
}

QByteArray dumpJsonUtf8(const Json &j) {
    // The default error handler would throw on invalid UTF-8; replace writes U+FFFD instead.
    const std::string s = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

QString dumpJson(const Json &j) {
    return QString::fromUtf8(dumpJsonUtf8(j));
}

QString realToText(double v) {
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buf[64];
    // Gives the shortest text that reads back as the same double: 900 becomes "900" and needs ".0"
    // below, while 100000 becomes "1e+05" and is left alone.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, res.ptr);
    if (s.find_first_of(".eE") == std::string::npos)
        s += ".0";
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString jsonToText(const Json &j) {
    switch (j.type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::string:
        return jsonString(j);
    case Json::value_t::boolean:
        return j.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(j.get<qint64>());
    // Kept apart from signed integers because values above 2^63 - 1 do not fit in qint64.
    case Json::value_t::number_unsigned:
        return QString::number(j.get<quint64>());
    case Json::value_t::number_float:
        return realToText(j.get<double>());
    case Json::value_t::array: {
        QString out = QStringLiteral("[");
        bool first = true;
        for (const auto &e : j) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += jsonToText(e);
        }
        return out + u']';
    }
    case Json::value_t::object: {
        QString out = QStringLiteral("{");
        bool first = true;
        // Nested values recurse with strings unquoted, so {"a":["x",2.0]} becomes "{a: [x, 2.0]}".
        for (const auto &[k, v] : j.items()) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += fromStd(k) + QStringLiteral(": ") + jsonToText(v);
        }
        return out + u'}';
    }
    default:
        return QString::fromStdString(j.dump());
    }
}

} // namespace tw
