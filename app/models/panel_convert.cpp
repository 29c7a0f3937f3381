/*
 * Turns loosely typed JSON values into 64-bit integers, texts or objects, giving an empty optional
 * for what does not convert. Texts pass through parseSigned to parseDigits, reals through
 * truncateReal, and numberToInt chooses by the kind of number. The PlanInt readers add booleans on
 * top; those that return a plain integer turn a failure into 0, so their 0 may also mean a missing
 * value.
 */
#include "models/panel_convert.h"

#include "models/json_codec.h"

#include <cmath>
#include <limits>

namespace tw {

QString jsonTextForm(const Json &v) {
    return jsonToText(v);
}

namespace {

// Expects digits only, with sign and prefix already taken off. The check of each character comes
// first because toULongLong by itself also accepts a sign or surrounding spaces, which would let
// "-+5" through.
std::optional<qint64> parseDigits(QStringView digits, int base, bool negative) {
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits) {
        const bool ok = base == 10 ? (c >= u'0' && c <= u'9')
                                   : ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
                                      (c >= u'A' && c <= u'F'));
        if (!ok)
            return std::nullopt;
    }
    bool ok = false;
    const quint64 magnitude = digits.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    constexpr quint64 maxPositive = quint64(std::numeric_limits<qint64>::max());
    // The negative range reaches one further: 9223372036854775808 is accepted only with a minus.
    // It is returned as the minimum directly, since that magnitude does not fit a qint64 to be
    // negated.
    if (negative) {
        if (magnitude > maxPositive + 1)
            return std::nullopt;
        return magnitude == maxPositive + 1 ? std::numeric_limits<qint64>::min()
                                            : -qint64(magnitude);
    }
    if (magnitude > maxPositive)
        return std::nullopt;
    return qint64(magnitude);
}

// The sign stands before the prefix, so "-0x10" gives -16. A bare "0x" is too short for the
// hexadecimal branch and fails as decimal at the x.
std::optional<qint64> parseSigned(const QString &text, bool allowHex) {
    QStringView s = QStringView(text).trimmed();
    bool negative = false;
    if (!s.isEmpty() && (s.front() == u'+' || s.front() == u'-')) {
        negative = s.front() == u'-';
        s = s.mid(1);
    }
    if (allowHex && s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X'))
        return parseDigits(s.mid(2), 16, negative);
    return parseDigits(s, 10, negative);
}

} // namespace

std::optional<qint64> parseDecimalInt(const QString &text) {
    return parseSigned(text, false);
}
std::optional<qint64> parseIntLiteral(const QString &text) {
    return parseSigned(text, true);
}

std::optional<qint64> truncateReal(double v) {
    if (!std::isfinite(v))
        return std::nullopt;
    const double t = std::trunc(v);
    // Both bounds are exact doubles, -2^63 and 2^63. The upper one is excluded because the largest
    // qint64 is 2^63 - 1; converting a value outside the range would be undefined.
    if (t < -9223372036854775808.0 || t >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(t);
}

std::optional<qint64> numberToInt(const Json &v) {
    if (v.is_number_integer() || v.is_number_unsigned())
        return detail::integerOf<qint64>(v);
    if (v.is_number_float())
        return truncateReal(v.get<double>());
    return std::nullopt;
}

namespace SafeTypeConverter {

std::optional<qint64> safeToInt(const Json &v) {
    if (v.is_number())
        return numberToInt(v);
    if (v.is_string())
        return parseIntLiteral(jsonString(v));
    return std::nullopt;
}

std::optional<QString> safeToString(const Json &v) {
    if (v.is_null())
        return std::nullopt;
    return jsonTextForm(v);
}

std::optional<Json> safeToMap(const Json &v) {
    if (v.is_object())
        return v;
    return std::nullopt;
}

} // namespace SafeTypeConverter

namespace PlanInt {

std::optional<qint64> safeIntFromJson(const Json &v) {
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    return SafeTypeConverter::safeToInt(v);
}

qint64 safeIntFromJsonRequired(const Json &v) {
    return safeIntFromJson(v).value_or(0);
}

// Unlike safeIntFromJsonRequired, this does not parse texts: "1" gives 0 here and 1 there.
qint64 boolToInt(const Json &v) {
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_number())
        return numberToInt(v).value_or(0);
    return 0;
}

} // namespace PlanInt

// The result refers into obj or to one shared null, so obj must outlive it. Callers can't tell a
// missing key from a stored null.
const Json &jsonAt(const Json &obj, const char *key) {
    static const Json null;
    if (!obj.is_object())
        return null;
    const auto it = obj.find(key);
    return it == obj.end() ? null : *it;
}

} // namespace tw
