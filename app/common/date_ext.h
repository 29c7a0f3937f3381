#pragma once

// Date helpers: before-now test, short date text and the "how long ago" text.

#include "common/date_time.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace tw {

// True when the date lies before `now` (the current local time by default).
bool isBeforeNow(const DateTime &date, const DateTime &now = DateTime::now());

// "yyyy-MM-dd": the first ten characters of the date's local ISO text.
QString show(const DateTime &date);

enum class ElapsedUnit { minutes, hours, days, months, years };

// The texts of an elapsed-time text, in the current language.
struct ElapsedWords {
    QString just;
    // The whole text for a count of a unit ("1 Minute Ago", "5 Minutes Ago"),
    // in the form the language uses for that count.
    std::function<QString(ElapsedUnit unit, std::int64_t count)> counted;
};

// How long ago `date` lies before `now`: under a minute (or in the future)
// `just`; else the counted text of the whole minutes, hours, days, months
// (days / 30) or years (days / 365).
QString elapsedText(const DateTime &date, const DateTime &now, const ElapsedWords &words);

// Unix seconds as local time in a QDateTime pattern ("yyyy-MM-dd HH:mm"),
std::optional<QString> formatLocalTime(std::int64_t seconds, const QString &pattern);

} // namespace tw
