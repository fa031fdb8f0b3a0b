/*
 * Compares the text ByteCountFormatter::format gives for fixed byte counts with a table of
 * expected strings.
 */
#include "platform/ByteCountFormatter.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    std::int64_t bytes;
    const char* text;
};

TEST(ByteCountFormatter, FormatsLikeTheDesktop) {
    // Rounding can move a value into the next unit: 999499 stays "999 KB", but 999500 rounds to
    // 1000 KB and so reads "1 MB". KB shows no decimals, MB at most one and larger units at most
    // two.
    const Case cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {999499, "999 KB"},
        {999500, "1 MB"},
        {1000000, "1 MB"},
        {1234567, "1.2 MB"},
        {1250000, "1.3 MB"},
        {10000000, "10 MB"},
        {999949999, "999.9 MB"},
        {999950000, "1 GB"},
        {1200000000, "1.2 GB"},
        {1234567890, "1.23 GB"},
        {5000000000, "5 GB"},
        {1005000000, "1.01 GB"},
        {2500000000000, "2.5 TB"},
        {-5, "-5 bytes"},
        {-1234567, "-1.2 MB"},
        {INT64_MAX, "9.22 EB"},
        {INT64_MIN, "-9.22 EB"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::ByteCountFormatter::format(c.bytes), c.text) << c.bytes;
}

}  // namespace
