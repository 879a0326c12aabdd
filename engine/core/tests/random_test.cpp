// The engine's random generator against its published reference.
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <random>

// Checks TRandom's output stream against known MT19937 values and std::mt19937, then checks the
// helpers that turn raw output into floats and ranges. Seeding fixes the whole sequence, so the
// tests seed first and compare outputs in order; one extra or missing draw would shift the later
// values.
TEST(TRandom, SeedMatchesThePublishedGenerator) {
    TRandom r;
    r.Seed(5489u);
    uint32_t value = 0;
    for (int i = 0; i < 10000; ++i)
        value = r.Next();
    // The loop overwrites value, so only the 10000th output is compared; the C++ standard gives
    // this number for mt19937 with seed 5489.
    EXPECT_EQ(value, 4123659995u);

    // Other seeds against the standard library's MT19937.
    for (uint32_t seed : {0u, 1u, 0xffffffffu, 12345u}) {
        TRandom mine;
        mine.Seed(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(mine.Next(), reference()) << "seed " << seed << " output " << i;
    }
}

TEST(TRandom, SeedArrayMatchesThePublishedReference) {
    const uint32_t key[4] = {0x123, 0x234, 0x345, 0x456};
    TRandom r;
    r.SeedArray(key, 4);
    const uint32_t expected[] = {1067595299u, 955945823u,  477289528u, 4107218783u, 4228976476u,
                                 3344332714u, 3355579695u, 227628506u, 810200273u,  2591290167u};
    for (uint32_t e : expected)
        EXPECT_EQ(r.Next(), e);
}

TEST(TRandom, DefaultSeedIsFixed) {
    TRandom a;
    TRandom b;
    // This key must reproduce the state of a TRandom that was never seeded, such as a.
    const uint32_t key[4] = {0xd4c4cf4bu, 0x3e2019a7u, 0xe6489797u, 0x5746fcb5u};
    b.SeedArray(key, 4);
    TRandom c;
    c.Seed(1);
    bool differsFromOther = false;
    for (int i = 0; i < 100; ++i) {
        const uint32_t v = a.Next();
        EXPECT_EQ(v, b.Next());
        // One differing output is enough; this rules out a generator that ignores its seeding.
        differsFromOther |= v != c.Next();
    }
    EXPECT_TRUE(differsFromOther);
}

TEST(TRandom, FloatStaysBelowOneAndRangeIsInclusive) {
    // As a float, 0xffffffff rounds up to 2^32, so plain division by 2^32 would give exactly 1.0.
    EXPECT_LT(TRandom::UnitFloat(0xffffffffu), 1.0f);
    EXPECT_EQ(TRandom::UnitFloat(0), 0.0f);
    TRandom r;
    r.Seed(42);
    bool seenLow = false;
    bool seenHigh = false;
    for (int i = 0; i < 5000; ++i) {
        const float f = r.RandomFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        const int n = r.RandomRange(-2, 3);
        ASSERT_GE(n, -2);
        ASSERT_LE(n, 3);
        seenLow |= n == -2;
        seenHigh |= n == 3;
        ASSERT_EQ(r.RandomRange(5, 5), 5);
    }
    EXPECT_TRUE(seenLow);
    EXPECT_TRUE(seenHigh);
}
