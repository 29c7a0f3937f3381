#include "common/date_time.h"
#include "models/json_codec.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(DateTime::parseIso("1970-01-01T01:00:00+01:00")->microsSinceEpoch(), 0);
    EXPECT_EQ(DateTime::parseIso("2024-02-03")->toIsoLocal(), "2024-02-03T00:00:00.000");
    for (const char *bad : {"", "yesterday", "2024-13-01", "2024-01-01T25:00"})
        EXPECT_FALSE(DateTime::parseIso(bad).has_value()) << bad;
}

TEST(DateTime, DurationsAreWholeMicroseconds) {
    EXPECT_EQ(JsonCodec<Micros>::write(Micros(86400000000)).dump(), "86400000000");
    EXPECT_EQ(JsonCodec<Micros>::read(Json(1.9)).count(), 1);
    EXPECT_EQ(JsonCodec<Micros>::text(Micros(3723000001)), "1:02:03.000001");
}
