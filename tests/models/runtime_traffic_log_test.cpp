/*
 * Fixes how byte counts are shown, how traffic and log entries are read from JSON, and what makes
 * two of them equal. Traffic is a plain value whose id, up and down all count in comparison,
 * whereas a log entry equals only itself and its copies. The readers are checked for both sides of
 * their tolerance: absent optional fields are accepted, values of a wrong type or an unknown level
 * are refused with a JsonReadError.
 */
#include "models/log.h"
#include "models/traffic.h"

#include <gtest/gtest.h>

using namespace tw;

TEST(TrafficValue, ShowPicksUnitsStrictlyAbove) {
    struct Case {
        std::int64_t bytes;
        const char *show;
    };
    // A larger unit is taken only when the count exceeds it, so 1024 stays in bytes and 1025
    // becomes 1025 / 1024 = 1.00098, which rounds to 1. In the 5.1 MB row the extra 104858 bytes
    // are just over a tenth of 1048576, and in the 3.5 TB row the addend is half of 1099511627776.
    const Case cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1024 B"},
        {1025, "1 KB"},
        {1536, "1.5 KB"},
        {1048576, "1024 KB"},
        {1048577, "1 MB"},
        {5 * 1048576 + 104858, "5.1 MB"},
        {1073741824, "1024 MB"},
        {1073741825, "1 GB"},
        {1099511627776, "1024 GB"},
        {1099511627777, "1 TB"},
        {3 * 1099511627776 + 549755813888, "3.5 TB"},
        {2047, "2 KB"}, // 1.999 rounds to two decimals, then drops its zeros
    };
    for (const auto &c : cases)
        EXPECT_EQ(TrafficValue(c.bytes).show(), c.show) << c.bytes;
}

TEST(TrafficValue, PartsAndTextForm) {
    const TrafficValue v(1536);
    EXPECT_EQ(v.showValue(), "1.5");
    EXPECT_EQ(v.showUnit(), "KB");
    // Unlike show(), this form has no space between number and unit.
    EXPECT_EQ(v.toString(), "1.5KB");
    EXPECT_DOUBLE_EQ(v.trafficValueShow().value, 1.5);
    EXPECT_EQ(v.trafficValueShow().unit, TrafficUnit::KB);
    EXPECT_EQ(TrafficValue(), TrafficValue(0));
    EXPECT_EQ(qHash(TrafficValue(7)), qHash(TrafficValue(7)));
}

TEST(Traffic, ReadsTheEnginesReply) {
    const auto t = Traffic::fromMap(Json::parse(R"({"up":5})"));
    EXPECT_EQ(t.up().value(), 5);
    EXPECT_EQ(t.down().value(), 0);
    // A null is accepted like a missing key and does not stop the other field from being read.
    const auto n = Traffic::fromMap(Json::parse(R"({"up":null,"down":2048})"));
    EXPECT_EQ(n.down().value(), 2048);
    // The reader does not convert: 5.0 is refused although it is a whole number, as is a digit in
    // quotes, and the reply itself must be an object.
    for (const char *bad : {R"({"up":5.0})", R"({"down":"5"})", R"([1,2])"})
        EXPECT_THROW(Traffic::fromMap(Json::parse(bad)), JsonReadError) << bad;
}

TEST(Traffic, TextEqualityAndHash) {
    // With two arguments they are up and down; with three, the id comes first. A missing down
    // prints as zero.
    EXPECT_EQ(Traffic(1536, std::nullopt).toString(), "1.5KB↑ 0B↓");
    const Traffic a(100, 1, 2);
    EXPECT_EQ(a, Traffic(100, 1, 2));
    EXPECT_EQ(qHash(a), qHash(Traffic(100, 1, 2)));
    // The id alone is enough to tell two readings with the same amounts apart.
    EXPECT_FALSE(a == Traffic(101, 1, 2));
    EXPECT_FALSE(a == Traffic(100, 1, 3));
    const Traffic now;
    // A time in seconds would be about a thousand times smaller and fail this bound.
    EXPECT_GT(now.id(), 1600000000000); // epoch milliseconds
}

TEST(Log, JsonAndErrors) {
    const auto log =
        Log::fromJson(Json::parse(R"({"LogLevel":"warning","Payload":"dial failed"})"));
    EXPECT_EQ(log.logLevel(), LogLevel::warning);
    EXPECT_EQ(log.payload(), QString("dial failed"));
    // Only the level and the payload are written; the entry's time is not part of the JSON.
    EXPECT_EQ(log.toJson().dump(), R"({"LogLevel":"warning","Payload":"dial failed"})");
    EXPECT_FALSE(Log::fromJson(Json::parse(R"({"LogLevel":"info"})")).payload().has_value());

    struct Case {
        const char *json;
        JsonReadError::Kind kind;
    };
    // Level names are matched with their case, so "Info" is refused. A missing level and a null
    // one end in the same error as an unknown name, while a payload that is present must be text.
    const Case cases[] = {
        {R"({"LogLevel":"Info","Payload":"x"})", JsonReadError::Kind::BadEnum},
        {R"({"Payload":"x"})", JsonReadError::Kind::BadEnum},
        {R"({"LogLevel":null})", JsonReadError::Kind::BadEnum},
        {R"({"LogLevel":"info","Payload":5})", JsonReadError::Kind::WrongType},
    };
    for (const auto &c : cases) {
        try {
            Log::fromJson(Json::parse(c.json));
            // Reached only when nothing was thrown, so a reader that became lenient fails here
            // instead of passing unnoticed.
            ADD_FAILURE() << c.json;
        } catch (const JsonReadError &e) {
            EXPECT_EQ(e.kind(), c.kind) << c.json;
        }
    }
}

TEST(Log, TextFormAndIdentity) {
    // The last argument counts microseconds: 123000 prints as .123, while 123456 below needs all
    // six digits.
    const Log a(LogLevel::info, QString("hello"),
                DateTime::fromLocal(2024, 5, 1, 13, 45, 10, 123000));
    EXPECT_EQ(a.toString(),
              "Log{logLevel: LogLevel.info, payload: hello, dateTime: 2024-05-01 13:45:10.123}");
    const Log b(LogLevel::error, std::nullopt, DateTime::fromLocal(2024, 5, 1, 13, 45, 10, 123456));
    EXPECT_EQ(b.toString(),
              "Log{logLevel: LogLevel.error, payload: null, dateTime: 2024-05-01 13:45:10.123456}");

    // Level, payload and time all match, so nothing but the separate construction can make the two
    // unequal.
    const Log same(LogLevel::info, QString("hello"), a.dateTime());
    EXPECT_FALSE(a == same); // two lines are two lines
    const Log copy = a;
    EXPECT_TRUE(copy == a);

    // Taken before the entry is made; "greater or equal" allows both to fall on the same clock
    // reading.
    const auto before = DateTime::now();
    const Log fresh(LogLevel::debug, QString("x"));
    EXPECT_GE(fresh.dateTime(), before);
}
