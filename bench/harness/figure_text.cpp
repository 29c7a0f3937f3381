/*
 * Formats figures for the table, with fewer decimals as they grow. number() and count() call each
 * other, but count() leaves trimZeros at its default and passes on only values of 100 or more in
 * size, so the calls end.
 */
#include "figure_text.h"

#include <cmath>
#include <cstdio>

namespace tw::bench {

std::string number(double value, bool trimZeros) {
    // 70 gives "70" here, where the lines below would give "70.0".
    if (trimZeros && value == std::round(value))
        return count(static_cast<long long>(value));
    char buf[64];
    const double magnitude = std::fabs(value);
    if (magnitude < 10) {
        std::snprintf(buf, sizeof buf, "%.2f", value);
        return buf;
    }
    if (magnitude < 100) {
        std::snprintf(buf, sizeof buf, "%.1f", value);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.0f", std::round(magnitude));
    std::string digits = buf;
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits is left: 20000 becomes 20,000.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return (value < 0 ? "-" : "") + grouped;
}

std::string count(long long value) {
    if (value >= 100 || value <= -100)
        return number(static_cast<double>(value));
    return std::to_string(value);
}

std::string spread(const Summary &s, const std::string &unit) {
    std::string text = number(s.median) + unit;
    // A single run has no range to show.
    if (s.count > 1)
        text += " (" + number(s.min) + ".." + number(s.max) + ")";
    return text;
}

std::string ratioText(double app, double baseline) {
    if (baseline == 0)
        return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", app / baseline);
    return buf;
}

std::string mib(double kib) {
    return number(kib / 1024.0) + " MiB";
}

} // namespace tw::bench
