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

// The words of an elapsed-time text, in the current language.
struct ElapsedWords {
    QString just;
    // The unit's word for a count, in the form the language uses for it
    // ("1 Minute", "2 Minutes").
    std::function<QString(ElapsedUnit unit, std::int64_t count)> unit;
    QString ago;
    // Put between the unit word and `ago`: a blank for languages that write
    // words apart, nothing for those that do not.
    QString agoSeparator;
};

// How long ago `date` lies before `now`: under a minute (or in the future)
// `just` alone; else the whole minutes, hours, days, months (days / 30) or
// years (days / 365), a blank, the unit word for that count, the separator
// and `ago`.
QString elapsedText(const DateTime &date, const DateTime &now, const ElapsedWords &words);

// Unix seconds as local time in a QDateTime pattern ("yyyy-MM-dd HH:mm"),
std::optional<QString> formatLocalTime(std::int64_t seconds, const QString &pattern);

} // namespace tw
