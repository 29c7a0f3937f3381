/*
 * Checks the conversion between local date fields, ISO text and microseconds since the epoch, and
 * how durations are written and read. The tests that run in the machine's own time zone compare
 * local values with local values, or texts that name their zone with absolute counts. Only the
 * last test needs known offsets, and it sets the zone for its own duration.
 */
#include "common/date_time.h"
#include "models/json_codec.h"

#include <gtest/gtest.h>

#include <time.h>

using namespace tw;

TEST(DateTime, LocalIsoTextShowsMicrosOnlyWhenNotZero) {
    const auto a = DateTime::fromLocal(2024, 5, 6, 7, 8, 9, 123000);
    EXPECT_EQ(a.toIsoLocal(), "2024-05-06T07:08:09.123");
    const auto b = DateTime::fromLocal(2024, 5, 6, 7, 8, 9, 123456);
    EXPECT_EQ(b.toIsoLocal(), "2024-05-06T07:08:09.123456");
    EXPECT_EQ(DateTime::fromLocal(2024, 1, 2).toIsoLocal(), "2024-01-02T00:00:00.000");
}

TEST(DateTime, ParsesWhatItWritesAndZonedTexts) {
    const auto b = DateTime::fromLocal(2023, 12, 31, 23, 59, 58, 1);
    EXPECT_EQ(DateTime::parseIso(b.toIsoLocal()), b);
    EXPECT_EQ(DateTime::parseIso("1970-01-01T00:00:01Z")->microsSinceEpoch(), 1000000);
    // One o'clock at an offset of +01:00 is midnight UTC, so the count is 0.
    EXPECT_EQ(DateTime::parseIso("1970-01-01T01:00:00+01:00")->microsSinceEpoch(), 0);
    EXPECT_EQ(DateTime::parseIso("2024-02-03")->toIsoLocal(), "2024-02-03T00:00:00.000");
    // Month 13 and hour 25 are refused in a text, although fromLocal carries such fields over.
    for (const char *bad : {"", "yesterday", "2024-13-01", "2024-01-01T25:00"})
        EXPECT_FALSE(DateTime::parseIso(bad).has_value()) << bad;
}

TEST(DateTime, DurationsAreWholeMicroseconds) {
    EXPECT_EQ(JsonCodec<Micros>::write(Micros(86400000000)).dump(), "86400000000");
    // The fraction is cut off, not rounded: 1.9 gives 1.
    EXPECT_EQ(JsonCodec<Micros>::read(Json(1.9)).count(), 1);
    // 3723 seconds are 1 hour, 2 minutes and 3 seconds, and one microsecond is left.
    EXPECT_EQ(JsonCodec<Micros>::text(Micros(3723000001)), "1:02:03.000001");
}

namespace {
// Runs the body with the process's local time zone set to `zone`.
class LocalZone {
public:
    explicit LocalZone(const char *zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ")) {
        qputenv("TZ", zone);
        // The C library may keep the zone it has read, so it must be told to read TZ again, here
        // and after restoring.
        tzset();
    }
    ~LocalZone() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // Needed beside the old value, because qgetenv gives an empty result both for an unset and for
    // an empty variable.
    bool m_had;
    QByteArray m_old;
};
} // namespace

TEST(DateTime, LocalTimeBefore1970AndAcrossSummerTime) {
    const LocalZone zone("America/New_York");
    struct Case {
        int year, month, day, hour;
        std::int64_t utcSecs;
        const char *text;
    };
    const Case cases[] = {
        {1960, 7, 1, 12, -299836800, "1960-07-01T12:00:00.000"}, // summer time, UTC-4
        {1969, 12, 31, 19, 0, "1969-12-31T19:00:00.000"},        // the epoch, UTC-5
        {1901, 1, 2, 0, -2177348400, "1901-01-02T00:00:00.000"},
        {2024, 1, 15, 8, 1705323600, "2024-01-15T08:00:00.000"},
    };
    for (const Case &c : cases) {
        const DateTime local = DateTime::fromLocal(c.year, c.month, c.day, c.hour);
        EXPECT_EQ(local.secsSinceEpoch(), c.utcSecs) << c.text;
        EXPECT_EQ(local.toIsoLocal(), c.text);
        EXPECT_EQ(DateTime::parseIso(QString::fromLatin1(c.text)), local) << c.text;
    }
    // A second before the epoch, a microsecond before a whole second.
    const DateTime before = DateTime::fromMicrosSinceEpoch(-1);
    // The split must round down: second -1 and 999999 microseconds, not second 0 and -1.
    EXPECT_EQ(before.toIsoLocal(), "1969-12-31T18:59:59.999999");
    // Fields out of range carry over.
    EXPECT_EQ(DateTime::fromLocal(1969, 13, 1).toIsoLocal(), "1970-01-01T00:00:00.000");
    // Day 0 of March is 28 February, and hour 24 moves that on to 1 March.
    EXPECT_EQ(DateTime::fromLocal(1970, 3, 0, 24).toIsoLocal(), "1970-03-01T00:00:00.000");
}
