/*
 * Converts between a count of microseconds and local calendar fields or ISO-8601 text. QDateTime
 * handles the local zone in whole seconds; the microseconds are split off before it and added back
 * after it. parseIso goes one of two ways: text without a zone passes through fromLocal and the
 * system's zone rules, text with one is worked out in plain integers through daysFromCivil.
 */
#include "common/date_time.h"

#include <QDateTime>
#include <QRegularExpression>

namespace tw {

namespace {

// Rounds towards minus infinity, where plain division rounds towards zero: -1 / 1000 is 0, but
// this gives -1. Times before 1970 need that, so that the rest left over is never negative. `b`
// must not be zero.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Local date-time fields to seconds since the epoch. Fields out of range
// carry over (month 13 is January of the next year, second 60 the next
// minute). Qt's local time works on every platform and before 1970 too,
// unlike the C library's mktime on Windows.
std::int64_t localToEpochSecs(int year, int month, int day, int hour, int minute, int second) {
    // Counting months from year 0 makes the carry a plain division: 2024 with month 13 is 24300
    // months, which is year 2025, rest 0, so January.
    const std::int64_t months = std::int64_t(year) * 12 + (month - 1);
    const QDate first(int(floorDiv(months, 12)), int(months - floorDiv(months, 12) * 12) + 1, 1);
    const std::int64_t secondsOfDay = std::int64_t(hour) * 3600 + minute * 60 + second;
    // Days are added to the first of the month, so a day or hour past the end rolls on: 24:00:00
    // is 86400 seconds, one more day and a rest of 0.
    const QDate date = first.addDays(day - 1 + floorDiv(secondsOfDay, 86400));
    const int rest = int(secondsOfDay - floorDiv(secondsOfDay, 86400) * 86400);
    const QDateTime local(date, QTime(rest / 3600, rest / 60 % 60, rest % 60), Qt::LocalTime);
    return local.toSecsSinceEpoch();
}

// Days from 1970-01-01 of a proleptic Gregorian date (for zoned texts).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, 719468 the days from 0000-03-01 to the epoch.
    // 1970-01-01 gives era 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + std::int64_t(doe) - 719468;
}

} // namespace

DateTime DateTime::now() {
    using namespace std::chrono;
    return DateTime(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

DateTime DateTime::fromLocal(int year, int month, int day, int hour, int minute, int second,
                             int micros) {
    return DateTime(localToEpochSecs(year, month, day, hour, minute, second) * 1000000 + micros);
}

std::int64_t DateTime::millisSinceEpoch() const {
    return floorDiv(m_us, 1000);
}
std::int64_t DateTime::secsSinceEpoch() const {
    return floorDiv(m_us, 1000000);
}

QString DateTime::toIsoLocal() const {
    const std::int64_t secs = secsSinceEpoch();
    // secs is rounded down, so this stays within 0..999999 before 1970 too: -1 microsecond is
    // second -1 plus 999999.
    const int us = int(m_us - secs * 1000000);
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secs, Qt::LocalTime);
    const QDate date = local.date();
    const QTime time = local.time();
    QString text =
        QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03d", date.year(), date.month(),
                          date.day(), time.hour(), time.minute(), time.second(), us / 1000);
    if (us % 1000 != 0)
        text += QString::asprintf("%03d", us % 1000);
    return text;
}

std::optional<DateTime> DateTime::parseIso(const QString &text) {
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-(\d\d)-(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)?\s*(Z|z|[+-]\d\d(?::?\d\d)?)?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 24 || minute > 59 || second > 59)
        return std::nullopt;
    // Padding makes the digits a count of microseconds: ".5" becomes 500000. Digits past the sixth
    // are cut, not rounded.
    QString frac = m.captured(7).left(6);
    while (frac.size() < 6)
        frac += u'0';
    const int micros = frac.toInt();
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return fromLocal(year, month, day, hour, minute, second, micros);

    std::int64_t offsetSecs = 0;
    if (zone != u"Z" && zone != u"z") {
        const QString digits = QString(zone.mid(1)).remove(u':');
        offsetSecs = digits.left(2).toInt() * 3600 +
                     (digits.size() >= 4 ? digits.mid(2, 2).toInt() * 60 : 0);
        if (zone.startsWith(u'-'))
            offsetSecs = -offsetSecs;
    }
    // The offset is taken away to reach UTC: 08:00 at +08:00 is 00:00 UTC.
    const std::int64_t secs = daysFromCivil(year, unsigned(month), unsigned(day)) * 86400 +
                              hour * 3600 + minute * 60 + second - offsetSecs;
    return DateTime(secs * 1000000 + micros);
}

} // namespace tw
