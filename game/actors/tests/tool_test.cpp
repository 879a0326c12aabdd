// Supply stacks and the mop: their pictures and sounds by kind, when the shelf offers a stack
// beside the upgrades that replace it, the newspaper's narrower hit area, and the mop by week and
// in the player's hand.
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/texture.h"
#include "game/actors/mop.h"
#include "game/actors/tests/world_fixture.h"
#include "game/actors/tool.h"
#include "game/core/game_mode.h"

#include <string>
#include <vector>

namespace {

// Checks the supply stacks and the mop against the player's progress: which picture and sounds a
// kind has, when it can be used, where it is hit and how it is drawn. Each case writes the week,
// stock or upgrades into the world's progress first and then asks the actor. Drawing is judged by
// counting lit pixels on a black frame, so size and place are read from the image itself. The
// challenge query is shared beyond a single test and is taken away again when the test ends.
class ToolTest : public WorldTest {
protected:
    // The mop test installs a query that refers to a local case. Left in place, it would be called
    // by later tests after that case is gone.
    void TearDown() override {
        SetChallengeModeQuery(nullptr);
        WorldTest::TearDown();
    }
    // Draws the actor alone on a black frame; the number of lit pixels.
    int DrawnPixels(FRActor& actor) {
        EXPECT_TRUE(DrawOverBlack([&] { actor.Draw(); }));
        int lit = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                lit += (Pixel(x, y) & 0xffffffu) != 0 ? 1 : 0;
        return lit;
    }
};

TEST(SupplyTables, EveryKindHasItsPictureAndSoundsAndOthersAPlainStack) {
    struct Case {
        int kind;
        const char *image, *pickup, *replace;
    };
    // Each pair holds the pick-up sound, then the put-back sound, shared by the kinds that use it.
    const char* food[2] = {"audio/sfx/food_pickup.ogg", "audio/sfx/food_replace.ogg"};
    const char* general[2] = {"audio/sfx/general_pickup.ogg", "audio/sfx/general_replace.ogg"};
    const char* shavings[2] = {"audio/sfx/shavings_pickup.ogg", "audio/sfx/shavings_replace.ogg"};
    const Case cases[] = {
        {kSupplyFishFood, "food/fishfood", food[0], food[1]},
        {kSupplyVacuumPump, "images/vacuumpump", general[0], general[1]},
        {kSupplyNewspaper, "images/newspaper", "audio/sfx/newspaper_pickup.ogg", "audio/sfx/newspaper_replace.ogg"},
        {kSupplyCatFood, "food/catfood", food[0], food[1]},
        {kSupplyKittyLitter, "images/kittylitter", shavings[0], shavings[1]},
        {kSupplySuperFishFood, "food/2xfishfood", food[0], food[1]},
        {kSupplyDiver, "accessories/diver", general[0], general[1]},
        {kSupplyHamsterWheel, "accessories/hamster_wheel", general[0], general[1]},
        {16, "food/fishfood", general[0], general[1]},  // past the table
        {-1, "food/fishfood", general[0], general[1]},
    };
    for (const Case& c : cases) {
        // STREQ compares the characters, so the result does not depend on two equal names having
        // the same address.
        EXPECT_STREQ(SupplyImageName(c.kind), c.image) << c.kind;
        EXPECT_STREQ(ToolPickupSound(c.kind), c.pickup) << c.kind;
        EXPECT_STREQ(ToolReplaceSound(c.kind), c.replace) << c.kind;
    }
}

TEST_F(ToolTest, TheShelfOffersAStockedSupplyUntilItsUpgradesReplaceIt) {
    struct Case {
        const char* what;
        int kind;
        bool stocked;
        std::vector<UpgradeId> upgrades;
        bool offered;
    };
    // Cat food and small food each serve two species and stay on offer until both ultrafeeders are
    // owned; a single upgrade is enough for the other replaced supplies. Shavings stay with all
    // eight listed upgrades, and an unstocked supply is not offered even with none.
    const Case cases[] = {
        {"cat food with the kitten ultrafeeder alone", kSupplyCatFood, true, {kUpgradeKittenUltraFeeder}, true},
        {"cat food with the hedgehog ultrafeeder alone", kSupplyCatFood, true, {kUpgradeHedgehogUltraFeeder}, true},
        {"cat food with both ultrafeeders",
         kSupplyCatFood,
         true,
         {kUpgradeKittenUltraFeeder, kUpgradeHedgehogUltraFeeder},
         false},
        {"small food with the hamster ultrafeeder alone", kSupplySmallFood, true, {kUpgradeHamsterUltraFeeder}, true},
        {"small food with both small-pet ultrafeeders",
         kSupplySmallFood,
         true,
         {kUpgradeHamsterUltraFeeder, kUpgradeRabbitUltraFeeder},
         false},
        {"fish food with the ultra fish tank", kSupplyFishFood, true, {kUpgradeUltraFishTank}, false},
        {"the vacuum pump with the ultra fish tank", kSupplyVacuumPump, true, {kUpgradeUltraFishTank}, false},
        {"bird seed with the bird ultrafeeder", kSupplyBirdSeed, true, {kUpgradeBirdUltraFeeder}, false},
        {"dog food with the puppy ultrafeeder", kSupplyDogFood, true, {kUpgradePuppyUltraFeeder}, false},
        {"kitty litter with self cleaning litter", kSupplyKittyLitter, true, {kUpgradeSelfCleaningLitter}, false},
        {"shavings replaced by nothing",
         kSupplyShavings,
         true,
         {kUpgradeUltraFishTank, kUpgradeSelfCleaningLitter, kUpgradeBirdUltraFeeder, kUpgradePuppyUltraFeeder,
          kUpgradeKittenUltraFeeder, kUpgradeHamsterUltraFeeder, kUpgradeRabbitUltraFeeder,
          kUpgradeHedgehogUltraFeeder},
         true},
        {"bird seed not stocked", kSupplyBirdSeed, false, {}, false},
    };
    ShopWorld& w = *mWorld;
    for (const Case& c : cases) {
        // All cases share one world, so the upgrades of the case before are cleared first.
        // Otherwise a single ultrafeeder could combine with the other one left over from an
        // earlier case.
        for (UpgradeId id : kUpgradeIds)
            w.mProgress.Upgrade(id) = 0;
        for (UpgradeId id : c.upgrades)
            w.mProgress.Upgrade(id) = 1;
        w.mProgress.Supply(c.kind) = c.stocked ? 1 : 0;
        FRTool tool(c.kind, &w);
        EXPECT_EQ(tool.IsEnabled(), c.offered) << c.what;
        EXPECT_EQ(tool.CanInteract(), c.offered) << c.what;
        // The stock is cleared for the same reason: the next case starts with nothing on the shelf
        // but its own supply.
        w.mProgress.Supply(c.kind) = 0;
    }
}

TEST_F(ToolTest, TheNewspaperIsHitRightOfItsLeftQuarterOnly) {
    const std::shared_ptr<TTexture> stack = Picture("stack.png", 80, 40, false);
    FRTool paper(3, mWorld.get()), food(0, mWorld.get());
    for (FRTool* tool : {&paper, &food}) {
        tool->GetSprite()->SetImage(stack);
        // The third row of the transform holds the position, so both stacks are drawn from the
        // same point and differ only in their hit rule.
        tool->GetSprite()->mParams.mTransform.m[2][0] = 200;
        tool->GetSprite()->mParams.mTransform.m[2][1] = 100;
    }
    // The edges are asked of the sprite, so the points below are right wherever the picture lies
    // relative to its position.
    const TRect bounds = paper.GetSprite()->GetBounds(DrawParams(), -1);
    ASSERT_EQ(bounds.right - bounds.left, 80);
    struct Case {
        const char* what;
        float dx;
        bool paperHit, foodHit;
    };
    // A quarter of the 80 pixel width is 20: the newspaper misses at 19 and is hit at 20, while
    // the food is hit at both. The point at 81 lies past the right edge, so neither is hit.
    const Case cases[] = {
        {"the left edge", 1, false, true},
        {"just left of the quarter", 19, false, true},
        {"at the quarter", 20, true, true},
        {"the middle", 40, true, true},
        {"right of the stack", 81, false, false},
    };
    const DrawParams plain;
    for (const Case& c : cases) {
        // 20 down from the top is half of the picture's 40 pixels, so only the horizontal place
        // decides the result.
        const TVec2 point(float(bounds.left) + c.dx, float(bounds.top + 20));
        EXPECT_EQ(paper.HitTest(point, plain, 1), c.paperHit) << c.what;
        EXPECT_EQ(food.HitTest(point, plain, 1), c.foodHit) << c.what;
    }
}

TEST_F(ToolTest, TheMopComesInWeekTenOrInTheChallenge) {
    struct Case {
        const char* what;
        int week;
        bool challenge, usable;
    };
    // The weeks 9 and 10 stand on either side of the limit. The challenge case uses week 1, so the
    // challenge alone has to be what makes the mop usable.
    const Case cases[] = {
        {"week 9", 9, false, false},
        {"week 10", 10, false, true},
        {"the challenge", 1, true, true},
    };
    for (const Case& c : cases) {
        // Set before the mop is built, and it refers to the case of this pass, so it is replaced
        // at the start of each pass.
        SetChallengeModeQuery([&c] { return c.challenge; });
        mWorld->mProgress.At(ProgressRecord::kWeek) = c.week;
        FRMop mop(mWorld.get());
        EXPECT_EQ(mop.IsEnabled(), c.usable) << c.what;
        EXPECT_EQ(mop.CanInteract(), c.usable) << c.what;
    }
}

TEST_F(ToolTest, TheCarriedMopIsDrawnAtThePointerATenthLarger) {
    // The picture is registered before the mop is made, and the assertion below confirms that the
    // mop found it; without a texture the pixel counts would mean nothing.
    mWorld->mAssets.AddAsset("images/mop", Picture("images/mop.png", 40, 40, false));
    mWorld->mProgress.At(ProgressRecord::kWeek) = 10;
    FRMop mop(mWorld.get());
    ASSERT_TRUE(mop.GetTexture());
    mWorld->mMousePosition = TPoint(300, 200);
    const int onTheWall = DrawnPixels(mop);
    EXPECT_EQ(onTheWall, 40 * 40);
    EXPECT_NE(Pixel(52, 365) & 0xffffffu, 0u) << "on the wall at its place";
    mop.SetInUse(true);
    // 40 * 1.1 = 44 pixels a side, so 1936 are lit instead of 1600. The exact count also shows
    // that the mop is drawn once, not on the wall as well.
    EXPECT_EQ(DrawnPixels(mop), 44 * 44) << "40 pixels at 1.1";
    EXPECT_NE(Pixel(300, 200) & 0xffffffu, 0u) << "at the pointer";
    EXPECT_EQ(Pixel(52, 365) & 0xffffffu, 0u) << "no longer on the wall";
    // The same mop is still in use when the week goes back, so drawing has to look at the week
    // each time and cannot rely on what held when the mop was made or taken.
    mWorld->mProgress.At(ProgressRecord::kWeek) = 9;
    EXPECT_EQ(DrawnPixels(mop), 0) << "before week 10 it is not drawn, carried or not";
}

}  // namespace
