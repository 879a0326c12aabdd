// Announcements of new items: slot tables, what hides until presented, the presentation and its
// end, the title in challenge mode, the season, door and carpet reveals and their drawing.
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/tests/image_fixtures.h"
#include "engine/graphics/texture.h"
#include "game/core/tests/hud_text_world.h"

#include <functional>

namespace {

// Adds helpers to the HUD text world's fixture: one runs the reveal step alone, so a countdown can
// be checked to the exact tick without the rest of the world moving; the others make a flat
// texture and read back a single pixel of one draw call.
class AwardsTest : public HudTextWorldTest {
protected:
    // The presentation step of the world's actor update: what the tick runs around the reveals.
    void PresentTicks(ShopWorld& w, int count) {
        for (int i = 0; i < count; ++i)
            w.UpdateReveals();
    }
    // Writes a 16 by 16 PNG of one colour into the test's asset folder, rescans the folder and
    // looks the texture up by its short name. The alpha byte of argb is dropped and 255 written
    // instead, so a colour compared with a drawn pixel needs 0xFF on top.
    std::shared_ptr<TTexture> Solid(const std::string& name, uint32_t argb) {
        PngFixture f;
        f.width = f.height = 16;
        // PNG colour type 6 is truecolour with alpha, so a pixel takes four samples, in the order
        // red, green, blue, alpha that the insert below follows.
        f.colourType = 6;
        for (int i = 0; i < 16 * 16; ++i)
            f.samples.insert(f.samples.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), 255});
        WriteFile("assets/" + name, MakePng(f));
        ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
        return TTexture::Get(name.c_str());
    }
    // Runs one drawing method of the world over black, so a colour at x, y can come from that
    // method alone. The check is an EXPECT because a fatal ASSERT cannot be used in a function
    // that returns a value.
    uint32_t FrameAt(ShopWorld& w, void (ShopWorld::*draw)(), int x, int y) {
        EXPECT_TRUE(DrawOverBlack([&] { (w.*draw)(); }));
        return Pixel(x, y);
    }
};

}  // namespace

// Both lookups are static, so no world is built. An upgrade without an announcement gives
// kNoNewItem, and so must an id that no table holds.
TEST_F(AwardsTest, SlotsOfUpgradesAndSupplies) {
    struct UpgradeCase {
        UpgradeId id;
        int slot;
        const char* what;
    };
    // The two puppy feeders map to one slot, since the ultrafeeder is announced in the
    // autofeeder's place. The rows cast from -1 and 40 ask for ids on either side of the table,
    // which must be answered, not used as an index.
    const UpgradeCase upgrades[] = {
        {kUpgradeExoticFishTank, kNewItemExoticFishTank, "exotic fish tank"},
        {kUpgradeRabbitPen, kNewItemRabbitPen, "rabbit pen"},
        {kUpgradeSnails, kNewItemSnails, "snails"},
        {kUpgradeSpeed, kNewItemSpeed, "speed shoes"},
        {kUpgradePuppyAutoFeeder, kNewItemPuppyFeeder, "puppy autofeeder"},
        {kUpgradePuppyUltraFeeder, kNewItemPuppyFeeder, "puppy ultrafeeder shares it"},
        {kUpgradeBirdUltraFeeder, kNewItemBirdFeeder, "bird ultrafeeder"},
        {kUpgradeSlidingDoor, kNewItemSlidingDoor, "sliding door"},
        {kUpgradePawCarpet, kNewItemPawCarpet, "paw carpet"},
        {kUpgradeFishTank, kNoNewItem, "fish tank"},
        {kUpgradeDonationBox, kNoNewItem, "donation box"},
        {kUpgradeCashRegister, kNoNewItem, "cash register"},
        {kUpgradeFishBreeder, kNoNewItem, "fish breeder"},
        {static_cast<UpgradeId>(-1), kNoNewItem, "below the table"},
        {static_cast<UpgradeId>(40), kNoNewItem, "past the table"},
    };
    for (const UpgradeCase& c : upgrades)
        EXPECT_EQ(ShopWorld::UpgradeNewItemSlot(c.id), c.slot) << c.what;
    struct Case {
        int id, slot;
        const char* what;
    };
    const Case supplies[] = {{kSupplyFishFood, kNewItemFishFood, "fish food"},
                             {kSupplyKittyLitter, kNewItemKittyLitter, "kitty litter"},
                             {kSupplySuperFishFood, kNewItemSuperFishFood, "super fish food"},
                             {kSupplyBone, kNoNewItem, "an accessory"},
                             {-3, kNoNewItem, "no supply"}};
    for (const Case& c : supplies)
        EXPECT_EQ(ShopWorld::SupplyNewItemSlot(c.id), c.slot) << c.what;
}

TEST_F(AwardsTest, AnObjectHidesUntilItSparklesAndIsDoneWhenTheBlinkEnds) {
    ShopWorld& w = StoryWeek(1);
    FRActor& pen = w.mCages[kCageSlotRabbitPen];  // the rabbit pen
    // Announcing hides the pen through its sprite's alpha. The actor stays in mCages throughout,
    // so code that walks the cages still meets a pen that is not seen.
    w.AnnounceNewItem(kNewItemRabbitPen);
    EXPECT_FLOAT_EQ(pen.GetSprite()->mParams.mAlpha, 0.0f);

    // In play the tick picks the slot to show. Here the field is set by hand, so the presentation
    // can start without a tick.
    w.mNewItemShowing = kNewItemRabbitPen;
    w.ShowNewItem(kNewItemRabbitPen);
    EXPECT_EQ(w.mPlayState, kPlayHalted) << "the view follows the presentation";
    EXPECT_TRUE(pen.IsBlinking());
    EXPECT_FALSE(w.IsNewItemShowDone(kNewItemRabbitPen));
    EXPECT_TRUE(w.mPopups.GetPopups().empty()) << "no title in story mode";
    // The loop updates the pen alone and never the world, so the answer that follows comes from
    // the actor's blink running out, not from a countdown in UpdateReveals.
    while (pen.IsBlinking())
        pen.Update();
    EXPECT_TRUE(w.IsNewItemShowDone(kNewItemRabbitPen));
    EXPECT_FLOAT_EQ(pen.GetSprite()->mParams.mAlpha, 1.0f) << "the pen shows again";
    EXPECT_TRUE(w.IsNewItemShowDone(kNoNewItem)) << "no slot is always done";

    // The puppy ultrafeeder is presented as the pen's feeding, not as a sparkle.
    w.ShowNewItem(ShopWorld::UpgradeNewItemSlot(kUpgradePuppyUltraFeeder));
    EXPECT_FALSE(w.mCages[kCageSlotPuppyPen].IsBlinking());
}

TEST_F(AwardsTest, APresentationThatNeverEndsIsEndedAfter600Ticks) {
    ShopWorld& w = StoryWeek(1);
    w.mNewItemShowing = kNewItemPegboard;  // the accessory stand, which nothing stops blinking here
    w.ShowNewItem(kNewItemPegboard);
    // PresentTicks never updates the stand itself, so its blink cannot run out and the limit has
    // to end the presentation: still showing after 599 calls, done on the 600th.
    PresentTicks(w, 599);
    EXPECT_FALSE(w.IsNewItemShowDone(kNewItemPegboard));
    EXPECT_FALSE(Logged("did not end"));
    PresentTicks(w, 1);
    EXPECT_TRUE(w.IsNewItemShowDone(kNewItemPegboard));
    // The warning must appear exactly once. The count covers the whole log so far, so a message
    // repeated on later ticks would fail here too.
    EXPECT_EQ(CountLogged("ShopWorld::UpdateReveals: the presentation of new item 10 did not end in 600 ticks"), 1);

    // Reaching the limit ends the wait but is not relied on to tidy up: the day's start has to
    // stop the blink and clear the slot being shown.
    w.StartDay();
    EXPECT_FALSE(w.mAccessoryStand.IsBlinking()) << "the day's start stops the announcement";
    EXPECT_EQ(w.mNewItemShowing, kNoNewItem);
}

TEST_F(AwardsTest, FeederAndCleanerPresentationsEndInSixtyTicksOfTheWorld) {
    // Bought between weeks: the world halts for the pen's feeding or cleaning effect, whose
    // counters must run down while it halts.
    struct Case {
        UpgradeId upgrade, pen;
        const char* what;
    };
    const Case cases[] = {{kUpgradePuppyAutoFeeder, kUpgradePuppyPen, "puppy autofeeder"},
                          {kUpgradePuppyUltraFeeder, kUpgradePuppyPen, "puppy ultrafeeder"},
                          {kUpgradeSelfCleaningLitter, kUpgradeKittyPen, "self-cleaning litter"},
                          {kUpgradeSnails, kUpgradeFishTank, "snails"}};
    for (const Case& c : cases) {
        // Each case sets up its week again, so a feeder bought for one row is not still owned in
        // the next.
        ShopWorld& w = StoryWeek(3);
        // Week 3 brings announcements of its own, the rabbit pen among them. They are presented
        // first, so that the slot the next tick picks is the one under test.
        PresentAll();
        // The last argument says whether the upgrade is announced: the pen is owned quietly, while
        // the feeder or cleaner is flagged as new and waits for its presentation.
        w.SetUpgradeFlag(c.pen, true, false);
        w.SetUpgradeFlag(c.upgrade, true, true);
        w.Tick();
        // Fatal on purpose: had the tick shown nothing, the loop below would end with zero ticks
        // and the later messages would mislead.
        ASSERT_EQ(w.mNewItemShowing, ShopWorld::UpgradeNewItemSlot(c.upgrade)) << c.what;
        EXPECT_EQ(w.mPlayState, kPlayHalted) << c.what;
        int ticks = 0;
        // The cap equals the 600 ticks after which UpdateReveals gives up, so an effect that never
        // ends fails the bounds below instead of hanging the test.
        while (w.mNewItemShowing != kNoNewItem && ticks < 600) {
            w.Tick();
            ++ticks;
        }
        // The tick that began the presentation is not counted here, so a 60-tick effect may read
        // as 59. Up to 62 leaves room for the tick that notices the end.
        EXPECT_GE(ticks, 59) << c.what;
        EXPECT_LE(ticks, 62) << c.what;
        EXPECT_FALSE(Logged("did not end")) << c.what;
        EXPECT_NE(w.mPlayState, kPlayHalted) << c.what << ": the shop runs again";
    }
}

TEST_F(AwardsTest, EachFeederIsPresentedOnThePensItFeeds) {
    // The feeder's slot picks the pens that sparkle; the pens themselves decide which feeder
    // feeds them. The two must agree for every feeder, or the sparkles show on one pen while
    // the feeder appears on another.
    ShopWorld& w = StoryWeek(3);
    PresentAll();
    // All seven pens are owned quietly before any feeder is tried, so a feeder that serves several
    // pens has them all present and a wrong pen would show up as well.
    for (UpgradeId pen : {kUpgradeBirdCage, kUpgradeExoticBirdCage, kUpgradeHamsterPen, kUpgradePuppyPen,
                          kUpgradeKittyPen, kUpgradeHedgehogPen, kUpgradeRabbitPen})
        w.SetUpgradeFlag(pen, true, false);
    for (UpgradeId feeder : {kUpgradeBirdAutoFeeder, kUpgradePuppyAutoFeeder, kUpgradeKittenAutoFeeder,
                             kUpgradeHamsterAutoFeeder, kUpgradeRabbitAutoFeeder, kUpgradeHedgehogAutoFeeder}) {
        for (const bool ultra : {false, true}) {
            const UpgradeId id = ultra ? UltraFeederOfAutoFeeder(feeder) : feeder;
            // Takes every feeder away before the next one is tried. An upgrade counts as a feeder
            // if it has an ultra version or is one, so the loop needs no list of its own.
            for (UpgradeId other : kUpgradeIds)
                if (UltraFeederOfAutoFeeder(other) != kNoUpgrade || AutoFeederOfUltraFeeder(other) != kNoUpgrade)
                    w.SetUpgradeFlag(other, false, false);
            // The ultrafeeder builds on the autofeeder, which is therefore owned first, and
            // quietly, so that it does not compete for the announcement.
            if (ultra)
                w.SetUpgradeFlag(feeder, true, false);
            w.SetUpgradeFlag(id, true, true);
            w.Tick();
            ASSERT_EQ(w.mNewItemShowing, ShopWorld::UpgradeNewItemSlot(id)) << "upgrade " << Number(id);
            int fed = 0;
            for (FRPetCage& cage : w.mCages) {
                const bool served = ultra ? cage.HasUltraFeeder() : cage.HasAutoFeeder();
                // Checked in both directions: a served cage must have its fed effect running, and
                // a cage not served must have none.
                EXPECT_EQ(!cage.IsFedEffectDone(), served)
                    << "upgrade " << Number(id) << ", cage " << Number(cage.GetUpgradeId());
                fed += served ? 1 : 0;
            }
            // Without this count, a feeder that no cage accepts and that starts no effect would
            // pass the loop above.
            EXPECT_GE(fed, 1) << "upgrade " << Number(id) << " feeds a pen";
            // Ends this presentation before the next feeder, whose checks read the same effect
            // state on every cage.
            PresentAll();
        }
    }
}

TEST_F(AwardsTest, ChallengeTitlesFloatOverTheObject) {
    ShopWorld& w = Build(true);
    // The carpet has no actor to float over, so its title falls back to a fixed place: x 512, the
    // middle of the shop.
    w.ShowNewItem(kNewItemCarpet);  // scenery, no object
    ASSERT_EQ(w.mPopups.GetPopups().size(), 1u);
    const PopupText& title = w.mPopups.GetPopups()[0];
    EXPECT_STREQ(title.mBlock->GetText().CStr(), "<outline color='000000' size=2>carpettitle earned!</outline>");
    EXPECT_FLOAT_EQ(title.mPosition.x, 512.0f) << "over the middle of the shop";
    EXPECT_FLOAT_EQ(title.mDuration, 125.0f);
    EXPECT_FLOAT_EQ(title.mVelocity.y, -1.0f);

    w.ShowNewItem(kNewItemFishFood);  // a tool has no title even in challenge mode
    EXPECT_EQ(w.mPopups.GetPopups().size(), 1u);
    w.ShowNewItem(kNewItemGravelStation);  // over it
    ASSERT_EQ(w.mPopups.GetPopups().size(), 2u);
    // The station is an object, so its title takes its height from the dispenser's own position.
    EXPECT_FLOAT_EQ(w.mPopups.GetPopups()[1].mPosition.y, w.mGravelDispenser.GetPosition().y);
}

TEST_F(AwardsTest, DoorAndCarpetRevealOverSixtyTicks) {
    ShopWorld& w = StoryWeek(1);
    // The three slots share one world and run one after another, so each reveal must start its own
    // full count: not done after 59 steps, done on the 60th.
    for (int slot : {kNewItemSlidingDoor, kNewItemCarpet, kNewItemPawCarpet}) {
        w.AnnounceNewItem(slot);
        w.mNewItemShowing = slot;
        w.ShowNewItem(slot);
        EXPECT_FALSE(w.IsNewItemShowDone(slot)) << slot;
        PresentTicks(w, 59);
        EXPECT_FALSE(w.IsNewItemShowDone(slot)) << slot;
        PresentTicks(w, 1);
        EXPECT_TRUE(w.IsNewItemShowDone(slot)) << slot;
    }
    EXPECT_FALSE(w.mDoorHidden || w.mCarpetHidden || w.mPawCarpetHidden);
    EXPECT_NE(w.mEffects.GetSlot(0), nullptr) << "the door's reveal effect";

    // The door is shown again so that a countdown is running when the stop comes. No step runs in
    // between, so the done answer can only be the stop's work.
    w.ShowNewItem(kNewItemSlidingDoor);
    w.StopAnnouncement(24);
    EXPECT_TRUE(w.IsNewItemShowDone(kNewItemSlidingDoor)) << "stopping ends the countdown";
}

TEST_F(AwardsTest, SeasonDecalsRevealSpotBySpot) {
    ShopWorld& w = StoryWeek(1);
    // Ownership is written straight into the progress record, so the announcement on the next line
    // is the only one made.
    w.mProgress.Upgrade(kUpgradeSummerDecals) = 1;
    w.AnnounceNewItem(kNewItemSummerDecals);  // summer: four spots
    EXPECT_TRUE(w.mDecalsHidden[Number(Season::kSummer)]);
    w.mNewItemShowing = kNewItemSummerDecals;
    w.ShowNewItem(kNewItemSummerDecals);
    EXPECT_FALSE(w.mDecalsHidden[Number(Season::kSummer)]);
    // The target maps a spot's x on a 1024-wide scale to a scroll between 0 and -224. The first
    // spot, at 49, gives about -10.7, the second, at 418, about -91.4, and the last, at 957, about
    // -209.3.
    EXPECT_FLOAT_EQ(w.mScrollTarget.x, -224.0f * 49.0f / 1024.0f) << "the view goes to the first spot";
    PresentTicks(w, 30);
    EXPECT_FLOAT_EQ(w.mScrollTarget.x, -224.0f * 418.0f / 1024.0f) << "then to the second";
    // Sixty steps pass over the third spot, whose target is not checked, and reach the fourth.
    PresentTicks(w, 60);
    EXPECT_FLOAT_EQ(w.mScrollTarget.x, -224.0f * 957.0f / 1024.0f) << "then to the last";
    EXPECT_FALSE(w.IsNewItemShowDone(kNewItemSummerDecals));
    // The last spot is held for 60 steps where the others have 30. Step 149 is still showing and
    // step 150 ends it.
    PresentTicks(w, 59);
    EXPECT_FALSE(w.IsNewItemShowDone(kNewItemSummerDecals));
    PresentTicks(w, 1);
    EXPECT_TRUE(w.IsNewItemShowDone(kNewItemSummerDecals)) << "30 + 30 + 30 + 60 ticks";
}

TEST_F(AwardsTest, TheFloorFadesFromOneLookToTheNext) {
    ShopWorld& w = StoryWeek(1);
    // The colours swap their red and blue bytes and share 0x1E elsewhere, so the blue byte tells
    // how much carpet is in a pixel and the red byte how much plain floor.
    const uint32_t red = 0xFFC81E1E, blue = 0xFF1E1EC8;
    for (int half = 0; half < 2; ++half) {
        // The first two textures are the halves of the plain floor and the next two those of the
        // carpet. Both halves get one colour, so either shows the same look.
        w.mFloorTextures[half] = Solid("plain.png", red);
        w.mFloorTextures[2 + half] = Solid("carpet.png", blue);
    }
    // The halves stand 200 pixels apart and the textures are 16 wide, so the pixel read at 100,
    // 100 belongs to the first half alone.
    w.mFloorHalfPositions[0] = TVec2(100.0f, 100.0f);
    w.mFloorHalfPositions[1] = TVec2(300.0f, 100.0f);
    w.mViewOffset = TVec2();
    w.mProgress.Upgrade(kUpgradeCarpet) = 1;
    w.AnnounceNewItem(kNewItemCarpet);
    EXPECT_EQ(FrameAt(w, &ShopWorld::DrawFloorLook, 100, 100), red) << "hidden: the plain floor";
    w.ShowNewItem(kNewItemCarpet);
    EXPECT_EQ(FrameAt(w, &ShopWorld::DrawFloorLook, 100, 100), red) << "the fade starts from the plain floor";
    PresentTicks(w, 30);
    // Thirty of the 60 steps are done. The test asks only that both bytes exceed 0x1E, which
    // neither flat colour manages, and leaves the exact blend open.
    const uint32_t mixed = FrameAt(w, &ShopWorld::DrawFloorLook, 100, 100);
    EXPECT_GT(mixed & 0xFF, 0x1Eu) << "half way: some carpet";
    EXPECT_GT((mixed >> 16) & 0xFF, 0x1Eu) << "and some plain floor";
    PresentTicks(w, 30);
    EXPECT_EQ(FrameAt(w, &ShopWorld::DrawFloorLook, 100, 100), blue) << "the carpet once revealed";
}

TEST_F(AwardsTest, TheDayStartsWithNoSpeciesSold) {
    ShopWorld& w = StoryWeek(1);
    w.mSaleComboValue = PetSpecies::kFish;  // a fish was the last sale yesterday
    w.mSaleCombo = 3;
    w.mBestComboToday = 3;
    w.mProfitToday = 40;
    w.StartDay();
    // An empty optional is the one state that cannot be taken for a species. Resetting to some
    // default species would turn the day's first sale of it into a combo.
    EXPECT_EQ(w.mSaleComboValue, std::nullopt) << "today's first fish is no combo";
    EXPECT_EQ(w.mSaleCombo, 0);
    EXPECT_EQ(w.mBestComboToday, 0);
    EXPECT_EQ(w.mProfitToday, 0);
    EXPECT_EQ(Build(false).mSaleComboValue, std::nullopt) << "nor the first day's";
}

TEST_F(AwardsTest, ANewItemNotPresentedBeforeTheDayEndsIsThereTheNextDay) {
    struct Case {
        const char* what;
        UpgradeId upgrade;
        // How an item is hidden depends on its kind: a cage by sprite alpha, the door and carpet
        // by a flag each, decals by a flag per season, a feeder by the pen's gauge. Each row reads
        // its own.
        std::function<bool(ShopWorld&)> hidden;
    };
    const Case cases[] = {
        {"a bird cage", kUpgradeBirdCage,
         [](ShopWorld& w) { return w.mCages[kCageSlotBirdCage].GetSprite()->mParams.mAlpha < 1.0f; }},
        {"the sliding door", kUpgradeSlidingDoor, [](ShopWorld& w) { return w.mDoorHidden; }},
        {"the carpet", kUpgradeCarpet, [](ShopWorld& w) { return w.mCarpetHidden; }},
        {"the spring decals", kUpgradeSpringDecals,
         [](ShopWorld& w) { return w.mDecalsHidden[Number(Season::kSpring)]; }},
        {"the puppy autofeeder", kUpgradePuppyAutoFeeder,
         [](ShopWorld& w) { return w.mCages[kCageSlotPuppyPen].IsFeedGaugeHidden(); }},
    };
    ShopWorld& w = StoryWeek(30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.SetUpgradeFlag(c.upgrade, true, true);
        ASSERT_TRUE(c.hidden(w)) << "hidden until presented";
        // The day starts with the announcement still pending. StartDay must undo the hiding
        // itself, or an item already paid for would stay out of sight.
        w.StartDay();
        EXPECT_FALSE(c.hidden(w));
        EXPECT_EQ(w.mNewItemFlags[ShopWorld::UpgradeNewItemSlot(c.upgrade)], NewItemFlag::kHeld);
    }
}
