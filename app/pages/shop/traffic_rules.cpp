/*
 * Formats byte counts for display and adds two of them without wrapping.
 */
#include "pages/shop/traffic_rules.h"

#include <limits>

namespace tw::traffic {

QString bytesText(std::int64_t bytes) {
    constexpr std::int64_t kKilo = 1024;
    constexpr std::int64_t kMega = kKilo * 1024;
    constexpr std::int64_t kGiga = kMega * 1024;
    // Negative counts also end here: -2048 gives "-2048 B". Above it, 1536 gives "1.50 KB", and
    // 1048575 is still below kMega and rounds to "1024.00 KB".
    if (bytes < kKilo)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < kMega)
        return QString::number(double(bytes) / double(kKilo), 'f', 2) + QStringLiteral(" KB");
    if (bytes < kGiga)
        return QString::number(double(bytes) / double(kMega), 'f', 2) + QStringLiteral(" MB");
    return QString::number(double(bytes) / double(kGiga), 'f', 2) + QStringLiteral(" GB");
}

std::int64_t totalBytes(std::int64_t upload, std::int64_t download) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(upload, download, &sum))
        return sum;
    // Only two numbers of the same sign can overflow, so the sign of one tells which limit was
    // passed.
    return upload > 0 ? std::numeric_limits<std::int64_t>::max()
                      : std::numeric_limits<std::int64_t>::min();
}

} // namespace tw::traffic
