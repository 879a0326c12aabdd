// Exact integer helpers of triangle set-up: floor and ceiling division on both sides of zero, in
// the range the double quotient serves and beyond it, and pixel ceilings of snapped coordinates.
#include "platform/display/triangle_setup.h"
#include <gtest/gtest.h>
#include <cmath>
#include <random>

namespace tw::platform {
namespace {

// Floor by the definition: the q with q x d <= n < (q + 1) x d.
int64_t ReferenceFloor(int64_t n, int64_t d) {
    const int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

TEST(TriangleSetup, FloorAndCeilingDivisionAreExact) {
    struct Case {
        int64_t n, d, floor;
    };
    const Case cases[] = {
        {7, 2, 3},   {-7, 2, -4}, {8, 2, 4},  {-8, 2, -4}, {0, 5, 0}, {-1, 5, -1}, {4, 5, 0},
        {(int64_t(1) << 52) - 1, 3, ((int64_t(1) << 52) - 1) / 3},  // the double quotient's last exact n
        {(int64_t(1) << 60) + 5, 7, ((int64_t(1) << 60) + 5) / 7},  // past it: integer division
        {-(int64_t(1) << 60) - 5, 7, ReferenceFloor(-(int64_t(1) << 60) - 5, 7)},
        // Quotients just below and above a whole number, with a large divisor.
        {(int64_t(1) << 51) - 1, int64_t(1) << 50, 1},
        {(int64_t(1) << 51) + 1, int64_t(1) << 50, 2},
        {-(int64_t(1) << 51) + 1, int64_t(1) << 50, -2},
        {-(int64_t(1) << 51) - 1, int64_t(1) << 50, -3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloorDiv(c.n, c.d), c.floor) << c.n << " / " << c.d;
        EXPECT_EQ(CeilDiv(c.n, c.d), -ReferenceFloor(-c.n, c.d)) << c.n << " / " << c.d;
    }
    // Edge walks divide numbers of up to about 2^57 by up to 2^37 (snapped positions times
    // heights): random ones of every size against the definition.
    std::mt19937_64 random(17);
    for (int i = 0; i < 20000; ++i) {
        const int64_t n = static_cast<int64_t>(random() >> (i % 20 + 6)) * (i % 2 ? -1 : 1);
        const int64_t d = static_cast<int64_t>(random() >> (i % 30 + 27)) + 1;
        ASSERT_EQ(FloorDiv(n, d), ReferenceFloor(n, d)) << n << " / " << d;
    }
}

TEST(TriangleSetup, PixelCeilingOfSnappedCoordinates) {
    struct Case {
        int64_t sub, pixel;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {255, 1}, {256, 1}, {257, 2}, {-1, 0}, {-255, 0}, {-256, -1}, {-257, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CeilToPixel(c.sub), c.pixel) << c.sub;
}

TEST(TriangleSetup, RoundingHalvesAwayFromZero) {
    // Whole numbers as snapping and texel positions round: halves away from zero, as adding or
    // subtracting 0.5 and truncating gives them (with that sum's own rounding).
    struct Case {
        double v;
        int64_t rounded;
    };
    const Case cases[] = {
        {0.0, 0},        {-0.0, 0},      {0.5, 1},          {-0.5, -1},        {1.5, 2},
        {-1.5, -2},      {2.4999, 2},    {-2.4999, -2},     {2.5, 3},          {-2.5, -3},
        {0.49999999999999994, 1},  // the sum rounds up to 1
        {-0.49999999999999994, -1}, {4503599627370495.5, 4503599627370496}, {1e15 + 0.25, 1000000000000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundToInt(c.v), c.rounded) << c.v;
    std::mt19937_64 random(5);
    for (int i = 0; i < 20000; ++i) {
        const double v = std::ldexp(static_cast<double>(random() >> 11) - std::ldexp(1.0, 52), i % 40 - 44);
        ASSERT_EQ(RoundToInt(v), static_cast<int64_t>(v >= 0 ? v + 0.5 : v - 0.5)) << v;
    }
}

}  // namespace
}  // namespace tw::platform
