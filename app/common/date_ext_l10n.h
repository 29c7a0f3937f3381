#pragma once

#include "common/date_time.h"

#include <QString>

namespace tw {

// How long ago the date lies, in the current language, as one counted text in
// the form the count wants: "Just", "1 Minute Ago", "5 Minutes Ago", "1 Year
// Ago", "5 минут назад", "5분 전" (see elapsedText in common/date_ext.h).
QString lastUpdateTimeDesc(const DateTime &date, const DateTime &now = DateTime::now());

} // namespace tw
