#pragma once

#include "common/date_time.h"

#include <QString>

namespace tw {

// How long ago the date lies, in the current language: "Just", "5 Minutes Ago",
// "3 Days Ago", "1 Years Ago" (see elapsedText in common/date_ext.h).
QString lastUpdateTimeDesc(const DateTime &date, const DateTime &now = DateTime::now());

} // namespace tw
