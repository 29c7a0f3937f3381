/*
 * Turns DateTime values and Unix seconds into short texts. elapsedText picks only the unit and the
 * whole count; the wording comes from the ElapsedWords passed in, so the arithmetic depends on no
 * language. formatLocalTime starts from plain seconds and answers none for a time outside the
 * years 1 to 9999.
 */
#include "common/date_ext.h"

#include <QDateTime>
#include <QLocale>

#include <cstdint>

namespace tw {

bool isBeforeNow(const DateTime &date, const DateTime &now) {
    return date < now;
}

QString show(const DateTime &date) {
    return date.toIsoLocal().left(10);
}

QString elapsedText(const DateTime &date, const DateTime &now, const ElapsedWords &words) {
    const std::int64_t elapsed = (now - date).count();
    const std::int64_t days = elapsed / 86'400'000'000LL;
    std::int64_t n = 0;
    ElapsedUnit unit = ElapsedUnit::minutes;
    // Units are tried from the largest down and each division drops the rest: 45 days give 1
    // month, 364 give 12 months, 365 give 1 year. A negative elapsed time fails every test and
    // ends at `just`.
    if (days >= 365) {
        n = days / 365;
        unit = ElapsedUnit::years;
    } else if (days >= 30) {
        n = days / 30;
        unit = ElapsedUnit::months;
    } else if (days >= 1) {
        n = days;
        unit = ElapsedUnit::days;
    } else if (const std::int64_t hours = elapsed / 3'600'000'000LL; hours >= 1) {
        n = hours;
        unit = ElapsedUnit::hours;
    } else if (const std::int64_t minutes = elapsed / 60'000'000LL; minutes >= 1) {
        n = minutes;
        unit = ElapsedUnit::minutes;
    } else {
        return words.just;
    }
    return words.counted(unit, n);
}

std::optional<QString> formatLocalTime(std::int64_t seconds, const QString &pattern) {
    // Beyond a few hundred thousand years the milliseconds Qt keeps overflow;
    // the year check below is the real limit.
    constexpr std::int64_t kBound = 400'000LL * 366 * 86'400;
    if (seconds > kBound || seconds < -kBound)
        return std::nullopt;
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    if (!local.isValid())
        return std::nullopt;
    const int year = local.date().year();
    if (year < 1 || year > 9999)
        return std::nullopt;
    // The C locale keeps digits and month names the same whatever the system language is.
    return QLocale::c().toString(local, pattern);
}

} // namespace tw
