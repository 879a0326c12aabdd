// The shopkeeper on the committed floor with a shop of plain records behind it: its two hands,
// the stock rule of a put-back, the voice line of a full-handed pick-up, idle moods under a seed,
// the cheering jump and the end-of-day apex, and the facing table.
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"
#include "game/actors/bowl.h"
#include "game/actors/facing_table.h"
#include "game/actors/pet_accessory.h"
#include "game/actors/shop_keeper.h"
#include "game/actors/tests/fake_keeper_link.h"
#include "game/actors/tests/world_fixture.h"
#include "game/actors/tool.h"

#include <cmath>

// Drives one shopkeeper through picking up, dropping, idling, jumping and walking, and reads the
// results from its getters, the sprites of the items and the floor's cell marks. The fixture
// builds a world, puts a keeper on its floor and connects it to a fake link that stands in for the
// bowls' contents. Time passes only when a test asks for it: the helper that advances the world's
// tick also runs the keeper's walk and look once. The keeper holds items by address, so each item
// has to outlive the time it is carried.
class KeeperTest : public WorldTest {
protected:
    // The world has to exist first, because the keeper is given its floor and its address. The
    // link comes after the assignment, which replaces the whole keeper.
    void SetUp() override {
        WorldTest::SetUp();
        mKeeper = FRShopKeeper(&mWorld->mFloor, mWorld.get(), 9.0f);
        mKeeper.SetLink(&mLink);
    }
    // The count is the stock that PutBack judges. The pet is returned by value, and a test keeps
    // it in a local so that the address given to the keeper stays valid.
    FRSalePet Pet(PetSpecies species, PetColour colour, int count) {
        FRSalePet pet(species, colour, mWorld.get());
        pet.SetCount(count);
        return pet;
    }
    // World ticks as the keeper sees them: its walk, then its look.
    void Updates(int count) {
        // The tick moves on before the keeper runs, so both calls of one pass see the same new
        // time. The walk goes first, and the look then follows the position and facing it leaves.
        for (int i = 0; i < count; ++i) {
            ++mWorld->mTicks;
            mKeeper.UpdateWalk();
            mKeeper.Update();
        }
    }

    // Declared before the keeper, which is given its address, so it is also destroyed after the
    // keeper.
    FakeKeeperLink mLink;
    FRShopKeeper mKeeper;
};

TEST_F(KeeperTest, HandsTakeTwoItemsAndRefuseAThirdWithOneLine) {
    FRTool food(0, mWorld.get()), seed(2, mWorld.get()), paper(3, mWorld.get());
    ASSERT_TRUE(mKeeper.PickUp(&food, false));
    ASSERT_TRUE(mKeeper.PickUp(&seed, true));
    EXPECT_EQ(food.GetSprite()->mParams.mAlpha, 0.25f) << "a carried item is dimmed";
    EXPECT_EQ(mKeeper.GetVoiceTimer(), 0.0f);

    EXPECT_FALSE(mKeeper.PickUp(&paper, false));
    EXPECT_FLOAT_EQ(mKeeper.GetVoiceTimer(), 1.0f) << "the refusal speaks one negative line";
    Updates(5);
    // The value is taken after the five updates, so the next check compares with what is left of
    // the line rather than with the full 1.0.
    const float held = mKeeper.GetVoiceTimer();
    EXPECT_FALSE(mKeeper.PickUp(&paper, false));
    EXPECT_FLOAT_EQ(mKeeper.GetVoiceTimer(), held) << "a refusal within 20 updates stays silent";
    // 5 + 15 makes 20 updates since the spoken refusal. The silent one in between must not restart
    // the wait, or only 15 would have passed here and the keeper would stay quiet.
    Updates(15);
    EXPECT_FALSE(mKeeper.PickUp(&paper, false));
    EXPECT_FLOAT_EQ(mKeeper.GetVoiceTimer(), 1.0f) << "20 updates later it speaks again";
    EXPECT_EQ(mKeeper.GetFirstHeldItem(), &food);
    EXPECT_EQ(mKeeper.GetSecondHeldItem(), &seed);
    // A null item is refused as well, whatever the hands hold.
    EXPECT_FALSE(mKeeper.PickUp(nullptr, false));
}

TEST_F(KeeperTest, PickUpAndDropCases) {
    FRPetAccessory bone(mWorld.get()), collar(mWorld.get());
    FRBowl bowl(mWorld.get());
    FRSalePet fish = Pet(PetSpecies::kFish, PetColour::kRed, 5), sameKind = Pet(PetSpecies::kFish, PetColour::kRed, 5),
              bird = Pet(PetSpecies::kBird, PetColour::kBlue, 2);
    FRTool food(0, mWorld.get());

    // A second accessory is refused even with a hand free.
    ASSERT_TRUE(mKeeper.PickUp(&bone, false));
    EXPECT_FALSE(mKeeper.PickUp(&collar, false));
    EXPECT_EQ(mKeeper.GetSecondHeldItem(), nullptr);
    ASSERT_TRUE(mKeeper.Drop(&bone));
    EXPECT_EQ(bone.GetSprite()->mParams.mAlpha, 1.0f) << "a dropped item is undimmed";

    // A fish picked up while a held bowl takes it goes into the bowl; no hand is used.
    ASSERT_TRUE(mKeeper.PickUp(&bowl, false));
    // The vet mark passed here travels with the fish into the bowl's record in the link, where it
    // is checked below.
    ASSERT_TRUE(mKeeper.PickUp(&fish, true));
    EXPECT_EQ(mKeeper.GetSecondHeldItem(), nullptr);
    EXPECT_EQ(mLink.bowls[&bowl].pet, &fish);
    EXPECT_TRUE(mLink.bowls[&bowl].vetMark);
    // A refusing bowl leaves the pet to a hand.
    mLink.bowls[&bowl].accepts = false;
    // The bowl keeps the fish it already has and fills the first hand, so the bird takes the
    // second. Its mark of true matters later, when the bird changes hands.
    ASSERT_TRUE(mKeeper.PickUp(&bird, true));
    EXPECT_EQ(mKeeper.GetSecondHeldItem(), &bird);
    // Dropping a pet of a kind takes the one in the bowl first.
    ASSERT_TRUE(mKeeper.Drop(&sameKind));
    EXPECT_EQ(mLink.bowls[&bowl].pet, nullptr);
    EXPECT_EQ(mKeeper.GetSecondHeldItem(), &bird);

    // Dropping the first-hand item moves the second, with its vet mark, into the first hand.
    ASSERT_TRUE(mKeeper.Drop(&bowl));
    EXPECT_EQ(mKeeper.GetFirstHeldItem(), &bird);
    EXPECT_TRUE(mKeeper.GetFirstVetMark());
    EXPECT_EQ(mKeeper.GetSecondHeldItem(), nullptr);
    // The second hand's mark is cleared along with its item; a mark left behind would say
    // something about an empty hand.
    EXPECT_FALSE(mKeeper.GetSecondVetMark());
    // An item that is not carried is refused.
    EXPECT_FALSE(mKeeper.Drop(&food));
    EXPECT_FALSE(mKeeper.Drop(nullptr));
    // By now only the bird is left, moved to the first hand, so a sale pet is found and a bowl is
    // not.
    EXPECT_TRUE(mKeeper.IsHolding(ActorKind::SalePet));
    EXPECT_FALSE(mKeeper.IsHolding(ActorKind::Bowl));
}

TEST_F(KeeperTest, HeldPetsOfAKindAreInTheHandsOrAFishInTheBowl) {
    FRBowl bowl(mWorld.get());
    FRSalePet fish = Pet(PetSpecies::kFish, PetColour::kGreen, 5),
              hamster = Pet(PetSpecies::kHamster, PetColour::kGreen, 5),
              rabbit = Pet(PetSpecies::kRabbit, PetColour::kRed, 5);
    ASSERT_TRUE(mKeeper.PickUp(&bowl, false));
    mLink.bowls[&bowl].accepts = false;  // the rabbit goes to a hand
    ASSERT_TRUE(mKeeper.PickUp(&rabbit, false));
    // Written straight into the link's record, since the bowl was told to refuse and PickUp would
    // not put the fish there.
    mLink.bowls[&bowl].pet = &fish;
    struct Case {
        PetSpecies species;
        PetColour colour;
        bool held;
        const char* what;
    };
    // Both species and colour have to match: the yellow fish fails on colour alone, and the green
    // hamster fails although a green fish is held.
    const Case withFish[] = {{PetSpecies::kFish, PetColour::kGreen, true, "the fish in the bowl"},
                             {PetSpecies::kFish, PetColour::kYellow, false, "a fish of another colour"},
                             {PetSpecies::kRabbit, PetColour::kRed, true, "the rabbit in a hand"},
                             {PetSpecies::kHamster, PetColour::kGreen, false, "nothing holds a hamster"}};
    for (const Case& c : withFish)
        EXPECT_EQ(mKeeper.HoldsPetOfKind(c.species, c.colour), c.held) << c.what;
    // Only a fish counts in the bowl: whatever else it were given is not the keeper's to put back.
    mLink.bowls[&bowl].pet = &hamster;
    EXPECT_FALSE(mKeeper.HoldsPetOfKind(PetSpecies::kHamster, PetColour::kGreen)) << "a hamster in the bowl";
    EXPECT_FALSE(mKeeper.HoldsPetOfKind(PetSpecies::kFish, PetColour::kGreen)) << "no fish in the bowl now";
}

TEST_F(KeeperTest, PutBackRefusesAFullStockWhileOtherDropsAlwaysLeave) {
    struct Case {
        const char* what;
        PetSpecies species;
        int stock;
        bool accepted;
    };
    // The limit depends on the species. A puppy is refused at a stock of 1 and a kitten is taken
    // at 0, while the others have room up to 19 and are full at 20. A negative count is below the
    // limit and so is accepted.
    const Case cases[] = {
        {"a puppy with one available", PetSpecies::kPuppy, 1, false},
        {"a kitten with none", PetSpecies::kKitten, 0, true},
        {"a hamster with 20", PetSpecies::kHamster, 20, false},
        {"a fish with 19", PetSpecies::kFish, 19, true},
        {"a hedgehog with a negative count", PetSpecies::kHedgehog, -3, true},
    };
    for (const Case& c : cases) {
        // The pet lives for one pass of the loop while the keeper keeps its address, so it must
        // have left the hands by the end of the pass.
        FRSalePet pet = Pet(c.species, PetColour::kGreen, c.stock);
        ASSERT_TRUE(mKeeper.PickUp(&pet, false)) << c.what;
        EXPECT_EQ(mKeeper.PutBack(pet), c.accepted) << c.what;
        // A refused put-back leaves the pet in the hand; an accepted one empties it.
        EXPECT_EQ(mKeeper.GetFirstHeldItem() == nullptr, c.accepted) << c.what;
        // A sold or treated pet leaves the hands however full its stock is.
        EXPECT_TRUE(mKeeper.Drop(&pet) || c.accepted) << c.what;
        EXPECT_EQ(mKeeper.GetFirstHeldItem(), nullptr) << c.what;
    }
}

TEST_F(KeeperTest, IdleMoodsAndHummingUnderASeed) {
    mWorld->SeedRandom(5);
    // With lastHum at -1000 the first hum, after tick 1000, measures a gap of over 2000 and cannot
    // pass for the shortest. The large start value of shortestGap gives way to the first gap
    // measured.
    int hums = 0, idleSways = 0, lastHum = -1000, shortestGap = 1 << 30;
    for (int tick = 1; tick <= 3000; ++tick) {
        const float before = mKeeper.GetVoiceTimer();
        Updates(1);
        // One update at a time, a timer higher than before means that a new line has begun; a line
        // already running does not raise it.
        if (mKeeper.GetVoiceTimer() > before) {
            EXPECT_GT(tick, 1000) << "no humming in the first 1000 idle updates";
            ++hums;
            shortestGap = std::min(shortestGap, tick - lastHum);
            lastHum = tick;
        }
        if (mKeeper.GetAction() == kKeeperIdle) {
            EXPECT_GT(tick, 1000) << "the sway needs 1000 idle updates";
            ++idleSways;
        }
        EXPECT_FALSE(mKeeper.GetAnimationIndex() == 3 && mKeeper.GetAction() == kKeeperAkimbo && tick <= 2000)
            << "the fourth hands-on-hips frame needs 2000 idle updates, tick " << tick;
    }
    EXPECT_GE(hums, 2);
    EXPECT_GE(shortestGap, 151) << "humming at most every 150 updates";
    EXPECT_GT(idleSways, 0);
    // Neither humming nor swaying resets the idle count, so it equals the number of updates run.
    EXPECT_EQ(mKeeper.GetIdleTicks(), 3000u);

    // The same seed gives the same moods.
    auto run = [&](uint32_t seed) {
        mWorld->SeedRandom(seed);
        mWorld->mTicks = 0;
        mKeeper = FRShopKeeper(&mWorld->mFloor, mWorld.get(), 9.0f);
        std::vector<int> moods;
        // 2500 updates pass both thresholds, 1000 for the sway and 2000 for the fourth frame, so
        // the comparison covers the random choices behind each.
        for (int tick = 0; tick < 2500; ++tick) {
            Updates(1);
            // Packs action and frame into one number: frame 3 of action 2 gives 23. A difference
            // in either one shows up when the runs are compared.
            moods.push_back(mKeeper.GetAction() * 10 + int(mKeeper.GetAnimationIndex()));
        }
        return moods;
    };
    const std::vector<int> first = run(9), second = run(9);
    EXPECT_EQ(first, second);
}

TEST_F(KeeperTest, CheerJumpRisesToTheBaseAndComesBack) {
    mKeeper.StartCheerAction();
    EXPECT_TRUE(mKeeper.IsCelebrating());
    EXPECT_TRUE(mKeeper.IsBusy());
    EXPECT_FLOAT_EQ(mKeeper.GetVoiceTimer(), 3.0f);
    // Up is negative y, so the highest point is the smallest offset. atTimerTen starts at 1, a
    // value that fails the check below if the timer never reads exactly 10.
    float highest = 0, atTimerTen = 1;
    int updates = 0;
    // The bound of 500 ends the loop if the action never finishes, and the checks after it then
    // fail instead of the test hanging.
    while (mKeeper.GetAction() == kKeeperCheer && updates < 500) {
        Updates(1);
        ++updates;
        highest = std::min(highest, mKeeper.GetJumpOffset().y);
        if (mKeeper.GetJumpTimer() == 10.0f)
            atTimerTen = mKeeper.GetJumpOffset().y;
    }
    EXPECT_FLOAT_EQ(highest, -75.0f);
    EXPECT_FLOAT_EQ(atTimerTen, -75.0f) << "the apex is at timer 10";
    EXPECT_EQ(mKeeper.GetAction(), kKeeperAkimbo) << "the jump ends";
    EXPECT_FALSE(mKeeper.IsBusy());
    EXPECT_EQ(mKeeper.GetJumpOffset().y, 0.0f);
    EXPECT_LT(updates, 200);

    // A request waits for the next animation step of the standing keeper.
    mKeeper.RequestRelief();
    // The request alone does not change the action. Ten updates leave room for the animation step
    // that takes it up.
    Updates(10);
    EXPECT_EQ(mKeeper.GetAction(), kKeeperPhew);
}

TEST_F(KeeperTest, EndOfDayCheerHoldsTheApexWithSparklesOnce) {
    mWorld->mPlayState = kPlayHalted;
    mKeeper.Celebrate();
    EXPECT_EQ(mKeeper.GetCheerCounter(), 60);
    EXPECT_FALSE(mKeeper.AreSparklesStarted());
    int held = 0, sparkleStarts = 0;
    float apex = 0;
    // The cheer is driven by UpdateCheer alone, so the tick is advanced by hand here instead of
    // through Updates. The 400 passes are a bound, and the cheer is expected to end on its own
    // before them.
    for (int i = 0; i < 400 && mKeeper.IsCelebrating(); ++i) {
        ++mWorld->mTicks;
        const int counter = mKeeper.GetCheerCounter();
        const bool started = mKeeper.AreSparklesStarted();
        mKeeper.UpdateCheer();
        // A counter that fell by one marks an update spent at the apex. The first such update
        // records the height, and the later ones must show the same, so any drift during the hold
        // is caught.
        if (mKeeper.GetCheerCounter() == counter - 1) {
            if (held == 0)
                apex = mKeeper.GetJumpOffset().y;
            EXPECT_EQ(mKeeper.GetJumpOffset().y, apex) << "held still at the apex";
            ++held;
        }
        // Counts only the change from not started to started, so a burst that restarted during the
        // hold would make the sum 2.
        sparkleStarts += !started && mKeeper.AreSparklesStarted() ? 1 : 0;
    }
    EXPECT_EQ(held, 60);
    EXPECT_EQ(sparkleStarts, 1) << "one sound and one burst of sparkles";
    EXPECT_LT(apex, -60.0f);
    mKeeper.StopCelebrating();
    EXPECT_FALSE(mKeeper.IsSparkling());
    EXPECT_EQ(mKeeper.GetCheerCounter(), 0);

    // Outside the halted state the cheer does not run.
    mWorld->mPlayState = kPlayStory;
    mKeeper.Celebrate();
    // The timer is read after Celebrate, which may set it, so the comparison covers UpdateCheer
    // alone.
    const float timer = mKeeper.GetJumpTimer();
    mKeeper.UpdateCheer();
    EXPECT_EQ(mKeeper.GetJumpTimer(), timer);
}

TEST_F(KeeperTest, FacingTableGivesSpriteMirrorAndHands) {
    struct Case {
        Facing facing;
        WalkPicture sprite;
        bool mirrored;
        // Offsets of the hands: one is the hand's place with a single item, first and second are
        // the two places with both hands full.
        TVec2 one, first, second;
    };
    // The right-hand facings reuse the left-hand pictures mirrored, so x changes sign and the two
    // hands swap. The second hand of left-down at (-31, -2) becomes the first hand of right-down
    // at (31, -2), and the single hand goes from (19, 8) to (-19, 8).
    const Case cases[] = {
        {Facing::kRightDown, kWalkLl, true, {-19, 8}, {31, -2}, {-21, 14}},
        {Facing::kDown, kWalkLf, false, {30, 9}, {37, 11}, {-37, 10}},
        {Facing::kLeftDown, kWalkLl, false, {19, 8}, {21, 14}, {-31, -2}},
        {Facing::kLeftUp, kWalkUl, false, {-24, 9}, {-30, 7}, {26, -9}},
        {Facing::kUp, kWalkUb, false, {-29, -1}, {-36, -4}, {37, -5}},
        {Facing::kRightUp, kWalkUl, true, {24, 9}, {-26, -9}, {30, 7}},
    };
    for (const Case& c : cases) {
        const KeeperPose one = mKeeper.PoseOf(c.facing, 1), two = mKeeper.PoseOf(c.facing, 2);
        EXPECT_EQ(one.sprite, c.sprite) << Number(c.facing);
        EXPECT_EQ(one.mirrored, c.mirrored) << Number(c.facing);
        EXPECT_EQ(one.first, c.one) << Number(c.facing);
        EXPECT_EQ(two.first, c.first) << Number(c.facing);
        EXPECT_EQ(two.second, c.second) << Number(c.facing);
    }

    // A walking keeper carrying one item shows the one-hand picture of its facing.
    for (const char* facing : {"ll", "lf", "ul", "ub"}) {
        const std::string stem = std::string("brisle/brisle_carry_1hand/brisle_carry_1h_") + facing;
        CopyAsset(stem + ".xml");
        CopyAsset(stem + "_sheet.png");
    }
    mKeeper = FRShopKeeper(&mWorld->mFloor, mWorld.get(), 9.0f);
    ASSERT_TRUE(mKeeper.GetCarryAnimation(1, kWalkLl));
    FRTool food(0, mWorld.get());
    ASSERT_TRUE(mKeeper.PickUp(&food, false));
    mKeeper.WalkTo(5, 1, false);  // to the right along the row: facing 5 or 0
    // Three walk steps get the keeper moving and set its facing. The single Update after them then
    // picks the picture and hand place to match.
    for (int i = 0; i < 3; ++i)
        mKeeper.UpdateWalk();
    mKeeper.Update();
    const Facing facing = mKeeper.GetWalker().mFacing;
    const KeeperPose pose = mKeeper.PoseOf(facing, 1);
    EXPECT_EQ(mKeeper.GetFirstHandPosition(), pose.first);
    EXPECT_EQ((mKeeper.GetSprite()->mParams.mFlags & kDrawMirrorX) != 0, pose.mirrored);
    // The carry animation is cast to the base texture type so that both sides compare as the same
    // kind of pointer, and equality means the very same picture.
    EXPECT_EQ(mKeeper.GetSprite()->GetTexture(),
              std::static_pointer_cast<TTexture>(mKeeper.GetCarryAnimation(1, pose.sprite)));
}

TEST_F(KeeperTest, PickingUpEndsARelief) {
    FRTool food(0, mWorld.get());
    mKeeper.StartRelief();
    ASSERT_TRUE(mKeeper.IsBusy());
    ASSERT_TRUE(mKeeper.PickUp(&food, false));
    // The walk turns the keeper away from its standing pose, so that a relief picture still
    // showing would be noticed in the hand position.
    mKeeper.WalkTo(1, 8, false);
    Updates(4);
    EXPECT_FALSE(mKeeper.IsBusy());
    const Facing facing = mKeeper.GetWalker().mFacing;
    // If the walk kept the standing facing, the hand position could match without the walk having
    // been shown at all, and the last check would prove nothing.
    ASSERT_NE(facing, Facing::kRightDown) << "a walk whose facing differs from the standing one";
    EXPECT_EQ(mKeeper.GetFirstHandPosition(), mKeeper.PoseOf(facing, 1).first) << "the walk shows its own facing";
}

// A walk given while the relief gesture plays: whatever turn its first step needs, the keeper
// walks it to the end, drops the gesture and leaves one cell mark behind him, where he stands.
TEST_F(KeeperTest, AWalkDuringAReliefEndsItAndArrives) {
    struct Case {
        CellPos to;
        const char* heading;
    };
    // Seen from the start at (9, 9), y + 1 is right-down and x + 1 is left-down; both together go
    // straight down the screen, and the opposite steps go up. The six neighbours cover each
    // facing, and the last case adds a walk of several cells.
    const Case cases[] = {
        {{9, 10}, "right-down, the standing facing"},
        {{10, 10}, "down"},
        {{10, 9}, "left-down"},
        {{9, 8}, "left-up"},
        {{8, 8}, "up"},
        {{8, 9}, "right-up"},
        {{12, 9}, "three cells left-down"},
    };
    SetObstacles({});
    // Counts marked cells over the whole floor, so a mark forgotten on any cell along the way is
    // found, not only one at the start.
    auto keeperMarks = [&] {
        int marks = 0;
        for (int x = 0; x < kFloorWidth; ++x)
            for (int y = 0; y < kFloorHeight; ++y)
                marks += mWorld->mFloor.CellAt(x, y).mKeeper ? 1 : 0;
        return marks;
    };
    for (const Case& c : cases) {
        // The keeper's own mark is lifted before counting, so others holds just the marks that are
        // not his. After the walk the total must be that number plus one.
        mKeeper.GetWalker().ReleaseMark();
        const int others = keeperMarks();
        ASSERT_TRUE(mKeeper.PlaceOnCell(9, 9));
        Updates(20);  // faces the viewer again, standing
        ASSERT_EQ(mKeeper.GetWalker().mFacing, Facing::kRightDown);
        mKeeper.StartRelief();
        // One update runs with the gesture playing, so the walk is given in the middle of it and
        // not before it has begun.
        Updates(1);
        ASSERT_TRUE(mKeeper.IsBusy()) << c.heading;
        mKeeper.WalkTo(c.to.x, c.to.y, false);
        // Stops at arrival or after 300 updates, so a keeper that is stuck fails the position
        // check below.
        for (int i = 0; i < 300 && mKeeper.GetPositionCell() != c.to; ++i)
            Updates(1);
        EXPECT_EQ(mKeeper.GetPositionCell(), c.to) << c.heading;
        EXPECT_FALSE(mKeeper.IsBusy()) << c.heading;
        EXPECT_TRUE(mWorld->mFloor.CellAt(c.to.x, c.to.y).mKeeper) << c.heading;
        EXPECT_EQ(keeperMarks(), others + 1) << c.heading;
    }
}
