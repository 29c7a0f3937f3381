#include "common/num_ext.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(NumFixedTest, TwoDecimalsWithoutTrailingZeros) {
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {1.5, "1.5"}, {2, "2"}, {1024.0, "1024"}, {3.14159, "3.14"}, {0.001, "0"},
        {10, "10"},   {10.10, "10.1"}, {0.999, "1"}, {100.0, "100"}, {1.05, "1.05"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numFixed(c.value), QString::fromLatin1(c.text)) << c.value;
}

} // namespace
} // namespace tw
