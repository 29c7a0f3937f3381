#pragma once

// The texts of the traffic usage page.

#include <QString>

#include <cstdint>

namespace tw::traffic {

// Bytes by integer thresholds: below 1024 "n B", then KB, MB and GB (no
// larger unit), the quotient with two decimals.
QString bytesText(std::int64_t bytes);

// Upload plus download, held at the 64-bit limits instead of wrapping.
std::int64_t totalBytes(std::int64_t upload, std::int64_t download);

} // namespace tw::traffic
