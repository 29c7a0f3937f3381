#pragma once

// Stored times: a point in time with microsecond precision, written as local
// ISO-8601 text without a zone ("2024-05-06T07:08:09.123" and, when the
// microseconds are not zero, "2024-05-06T07:08:09.123456").
//
// QDateTime stops at milliseconds, so the value is kept as microseconds since
// the epoch; local fields come from Qt's local time, whole seconds at a time.

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

namespace tw {

using Micros = std::chrono::microseconds;

class DateTime {
public:
    DateTime() = default;
    static DateTime fromMicrosSinceEpoch(std::int64_t us) { return DateTime(us); }
    static DateTime fromMillisSinceEpoch(std::int64_t ms) { return DateTime(ms * 1000); }
    static DateTime fromSecsSinceEpoch(std::int64_t s) { return DateTime(s * 1000000); }
    static DateTime now();

    // Local date-time fields; month 1..12, day 1..31. Fields out of range
    // carry over (month 13 is January of the next year).
    static DateTime fromLocal(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0, int micros = 0);

    // Reads ISO-8601 text: "YYYY-MM-DD", with "T" or " " and "HH:MM[:SS[.ffffff]]",
    // optionally "Z" or "+HH:MM" (then the instant is that zone's). Without a zone
    // the text is local time. None when the text does not parse.
    static std::optional<DateTime> parseIso(const QString &text);

    std::int64_t microsSinceEpoch() const { return m_us; }
    std::int64_t millisSinceEpoch() const;
    std::int64_t secsSinceEpoch() const;

    // Local ISO text with milliseconds, and microseconds when not zero.
    QString toIsoLocal() const;

    DateTime addMicros(std::int64_t us) const { return DateTime(m_us + us); }
    Micros operator-(const DateTime &o) const { return Micros(m_us - o.m_us); }

    friend auto operator<=>(const DateTime &, const DateTime &) = default;
    friend bool operator==(const DateTime &, const DateTime &) = default;

private:
    explicit DateTime(std::int64_t us)
        : m_us(us) {}
    std::int64_t m_us = 0;
};

inline size_t qHash(const DateTime &d, size_t seed = 0) noexcept {
    return std::hash<std::int64_t>()(d.microsSinceEpoch()) ^ seed;
}

} // namespace tw
