#pragma once

// Date helpers: before-now test, short date text and the "how long ago" text.

#include "common/date_time.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tw {

// True when the date lies before `now` (the current local time by default).
bool isBeforeNow(const DateTime &date, const DateTime &now = DateTime::now());

// "yyyy-MM-dd": the first ten characters of the date's local ISO text.
QString show(const DateTime &date);

// The words of an elapsed-time text, in the current language.
struct ElapsedWords {
    QString just;
    QString minutes;
    QString hours;
    QString days;
    QString months;
    QString years;
    QString ago; // carries its own leading blank where the language wants one
};

// How long ago `date` lies before `now`: under a minute (or in the future)
// `just` alone; else the whole minutes, hours, days, months (days / 30) or
// years (days / 365), a blank, the unit word and `ago`.
QString elapsedText(const DateTime &date, const DateTime &now, const ElapsedWords &words);

// Unix seconds as local time in a QDateTime pattern ("yyyy-MM-dd HH:mm"),
// always with Western digits and English names whatever the language: the
// panel's dates read the same in every locale. None for a time outside the
// years 1 to 9999, which no pattern writes sensibly.
std::optional<QString> formatLocalTime(std::int64_t seconds, const QString &pattern);

} // namespace tw
