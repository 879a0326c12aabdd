// game/core/tests/upgrade_ids_test.cpp
#include "game/core/upgrade_ids.h"

#include <gtest/gtest.h>

// A stored number is only a plain int, so the conversion has to turn away anything outside the
// table instead of casting it.
TEST(UpgradeIds, StoredNumbersBecomeIdsOnlyInsideTheTable) {
    struct Case {
        int number;
        std::optional<UpgradeId> id;
    };
    // The cases sit on both edges: 0 and 39 are the first and last valid numbers, -1 and 40 the
    // nearest ones outside.
    const Case cases[] = {{-1, std::nullopt},
                          {0, kUpgradeFishTank},
                          {31, kUpgradeGravelStation},
                          {39, kUpgradeHedgehogUltraFeeder},
                          {40, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(UpgradeIdFromNumber(c.number), c.id) << c.number;
    EXPECT_FALSE(IsUpgradeId(kNoUpgrade));
    // The cast itself checks nothing, so an enum variable can hold 40; IsUpgradeId has to compare
    // the value.
    EXPECT_FALSE(IsUpgradeId(static_cast<UpgradeId>(40)));
    // Entry i must carry number i, so an id inserted or moved mid-table would shift the meaning of
    // flags already stored.
    for (int i = 0; i < kUpgradeCount; ++i)
        EXPECT_EQ(Number(kUpgradeIds[size_t(i)]), i) << "the flags are stored in id order";
}

TEST(UpgradeIds, SeasonsNameTheirDecalsAndFeedersTheirPairs) {
    EXPECT_EQ(DecalsOf(Season::kSpring), kUpgradeSpringDecals);
    EXPECT_EQ(DecalsOf(Season::kSummer), kUpgradeSummerDecals);
    EXPECT_EQ(DecalsOf(Season::kFall), kUpgradeFallDecals);
    EXPECT_EQ(DecalsOf(Season::kWinter), kUpgradeWinterDecals);

    const UpgradeId pairs[][2] = {{kUpgradeBirdAutoFeeder, kUpgradeBirdUltraFeeder},
                                  {kUpgradePuppyAutoFeeder, kUpgradePuppyUltraFeeder},
                                  {kUpgradeKittenAutoFeeder, kUpgradeKittenUltraFeeder},
                                  {kUpgradeHamsterAutoFeeder, kUpgradeHamsterUltraFeeder},
                                  {kUpgradeRabbitAutoFeeder, kUpgradeRabbitUltraFeeder},
                                  {kUpgradeHedgehogAutoFeeder, kUpgradeHedgehogUltraFeeder}};
    int autoFeeders = 0, ultraFeeders = 0;
    // The sweep covers what the pair list cannot: with six hits each way and six pairs confirmed
    // below, no other id has a partner.
    for (UpgradeId id : kUpgradeIds) {
        autoFeeders += UltraFeederOfAutoFeeder(id) != kNoUpgrade ? 1 : 0;
        ultraFeeders += AutoFeederOfUltraFeeder(id) != kNoUpgrade ? 1 : 0;
    }
    EXPECT_EQ(autoFeeders, 6);
    EXPECT_EQ(ultraFeeders, 6);
    for (const auto& [autoFeeder, ultraFeeder] : pairs) {
        EXPECT_EQ(UltraFeederOfAutoFeeder(autoFeeder), ultraFeeder) << Number(autoFeeder);
        EXPECT_EQ(AutoFeederOfUltraFeeder(ultraFeeder), autoFeeder) << Number(ultraFeeder);
    }
    EXPECT_EQ(UltraFeederOfAutoFeeder(kUpgradeBirdCage), kNoUpgrade);
    // The lookups are one-way: an auto feeder given to the ultra feeder's lookup yields
    // kNoUpgrade, not its partner.
    EXPECT_EQ(AutoFeederOfUltraFeeder(kUpgradeBirdAutoFeeder), kNoUpgrade);
}
