#pragma once

#include <QString>

#include <cstdint>

namespace tw {

// A number with two decimals, trailing zeros and a trailing point removed:
// 1.5 gives "1.5", 2 gives "2", 3.14159 gives "3.14", 0.999 gives "1".
QString numFixed(double value);

// An amount in hundredths of a yuan: "¥12.34" for 1234, "¥0.00" for 0,
// "¥-0.05" for -5. Exact for every integer (no floating point). Isolated left
// to right (common/bidi_text.h), so it keeps its order inside Persian text.
QString formatPrice(std::int64_t cents);

// Bytes in gigabytes (1073741824 bytes) with two decimals, rounded half up:
// "1.50 GB" for 1610612736, "0.00 GB" for 0. Exact for every integer.
// Isolated left to right like formatPrice.
QString formatTraffic(std::int64_t bytes);

} // namespace tw
