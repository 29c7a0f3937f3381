#pragma once

#include <QString>

namespace tw {

// A number with two decimals, trailing zeros and a trailing point removed:
// 1.5 gives "1.5", 2 gives "2", 3.14159 gives "3.14", 0.999 gives "1".
QString numFixed(double value);

} // namespace tw
