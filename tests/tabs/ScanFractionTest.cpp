/*
 * Checks the arithmetic that turns one module's progress into a share of the whole scan, and a
 * fraction into a button title.
 */
#include "tabs/ScanFraction.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using tabs::ScanFraction;

TEST(ScanFraction, ModuleShareOfTheWholeCatalogue) {
    struct Case {
        int module, count;
        float fraction, expected;
    };
    // The first catalogue entry takes no share: module 2 of five at half is (1 + 0.5) / 4 = 0.375.
    // The expected values are exact in binary, so plain equality works.
    const Case cases[] = {
        {2, 5, 0.5f, 0.375f},  // module 2 half done of five entries
        {3, 5, 1.0f, 0.75f},   // module 3 done
        {1, 5, 0.0f, 0.0f},   {1, 5, 1.0f, 0.25f}, {3, 9, 0.5f, 0.3125f},
    };
    for (const Case& c : cases) EXPECT_EQ(ScanFraction::overall(c.module, c.count, c.fraction), c.expected);
}

TEST(ScanFraction, PercentTitlesFloorInSinglePrecisionAndAreNotClamped) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float fraction;
        const char* title;
    };
    // Rounding goes down, not towards zero: 37.5 becomes 37, and -0.1 becomes -1.
    const Case cases[] = {
        {0.0f, "0%"},   {0.999f, "99%"},  {1.0f, "100%"},
        {1.5f, "150%"}, {0.375f, "37%"},  {0.01f, "1%"},
        {0.16f, "16%"},  // in double precision 0.99999998 and 15.9999996
        {-0.0f, "0%"},  {-0.001f, "-1%"}, {1e20f, "9999999778196308361216%"},
        {inf, "--%"},   {-inf, "--%"},    {std::numeric_limits<float>::quiet_NaN(), "--%"},
        {3e38f, "--%"},  // 100 times overflows
    };
    for (const Case& c : cases) EXPECT_EQ(ScanFraction::percentTitle(c.fraction).toStdString(), c.title) << c.fraction;
}

}  // namespace
