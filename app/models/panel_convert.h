#pragma once

// Lenient value readers for the panel's loosely typed answers: one and the
// same number may arrive as an integer, a real, a boolean or a text. Each
// reader states exactly which kinds it accepts; none of them throws.

#include "models/qt_json.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace tw {

// A text that should spell a number and does not (the invitation statistics).
// Callers show what() unchanged.
class PanelFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text form of any JSON value: texts raw, integers in decimal, reals with
// a fraction (2.0), booleans as words, lists "[a, b]", objects "{k: v}".
QString jsonTextForm(const Json &v);

// A whole decimal integer with optional sign and surrounding white space.
std::optional<qint64> parseDecimalInt(const QString &text);
// As parseDecimalInt, and hexadecimal digits after 0x/0X.
std::optional<qint64> parseIntLiteral(const QString &text);

// A real truncated toward zero; none when it does not fit 64 bits.
std::optional<qint64> truncateReal(double v);

// Any JSON number as a 64-bit integer (reals truncated, integers beyond the
// range saturated); none for other kinds and for reals that do not fit.
std::optional<qint64> numberToInt(const Json &v);

namespace SafeTypeConverter {
// null none; integer itself; other number truncated; boolean none;
// text parsed (none when it does not parse); anything else none.
std::optional<qint64> safeToInt(const Json &v);
// null none; anything else its text form.
std::optional<QString> safeToString(const Json &v);
// An object as it is; anything else none.
std::optional<Json> safeToMap(const Json &v);
} // namespace SafeTypeConverter

namespace PlanInt {
// null none; integer; real truncated; boolean 1/0; text parsed or none; else none.
std::optional<qint64> safeIntFromJson(const Json &v);
// As safeIntFromJson with 0 for none.
qint64 safeIntFromJsonRequired(const Json &v);
// null 0; integer; real truncated; boolean 1/0; anything else 0.
qint64 boolToInt(const Json &v);
} // namespace PlanInt

// The value under key of an object; null when missing or not an object.
const Json &jsonAt(const Json &obj, const char *key);

} // namespace tw
