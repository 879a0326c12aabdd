// The store pet, loose pets, messes and the cleanbot on a bare shop floor.
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"
#include "game/actors/actor_sparkles.h"
#include "game/actors/facing_table.h"
#include "game/actors/tests/customer_fixture.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

namespace {

// Drives the floor's small actors by hand through one shared world and checks what each step
// leaves behind. A test sets moods, countdowns or messes, calls Think, and reads the actor's
// decision from its queued path, whose last waypoint is the goal. UpdateWalk advances the mess's
// bubbles and the cleanbot's drive. Cells carry marks for what stands on them, so PetOut and the
// loops with a rival release a cell before a fresh actor takes over. Week 10 from SetUp fixes the
// limits on messes and loose pets; two tests move to week 40 to raise them.
class FloorPetsTest : public CustomerTest {
protected:
    void SetUp() override {
        CustomerTest::SetUp();
        SetObstacles({});
        // Week 10: the store pet and the mop are out; spring keeps at most 3 messes.
        mWorld->GetProgress().At(ProgressRecord::kWeek) = 10;
        // The pet's way home ends on the doghouse's cell, so the tests that compare a path's end
        // with kHome depend on this placement.
        mWorld->mScenery[kSceneryDoghouse].SetCell(kHome.x, kHome.y);  // the doghouse
    }

    // A store pet of a kind let out and standing still on a cell.
    FRStorePet& PetOut(CellPos cell, StorePetKind kind = StorePetKind::kPuppy) {
        FRStorePet& pet = mWorld->mStorePet;
        pet.ReleaseCell();  // the one before keeps no mark behind
        pet = FRStorePet(&mWorld->mFloor, mWorld.get(), 1.0f);
        pet.SetKind(kind);
        pet.LeaveHome();
        // LeaveHome has queued a walk to a counter. Dropping it lets the next Think decide afresh
        // for a pet that stands still.
        pet.ClearPath();
        EXPECT_TRUE(pet.PlaceOnCell(cell.x, cell.y));
        return pet;
    }
    CellPos LastPathCell(FRTileActor& walker) {
        const std::vector<Waypoint>& path = walker.GetPath();
        // An empty path has no back() to read, so it gives (-9, -9), which matches no goal the
        // tests compare with.
        return path.empty() ? CellPos{-9, -9} : CellPos{path.back().mX, path.back().mY};
    }
    // The cell must be free and the season's limit not yet reached, because AddMess gives null
    // otherwise and the check here fails.
    FRMess* MessAt(int x, int y) {
        FRMess* mess = mWorld->AddMess(x, y);
        EXPECT_TRUE(mess) << x << "," << y;
        return mess;
    }

    static constexpr CellPos kHome{15, 2};
};

TEST_F(FloorPetsTest, FacingsShowTheirPictureMirroredOnTheRight) {
    struct Case {
        Facing facing;
        WalkPicture picture;
        bool mirrored;
    };
    using enum Facing;
    // Six facings share four pictures: kWalkLl and kWalkUl each serve a left and a right facing,
    // and the mirror flag tells the two apart.
    const Case cases[] = {{kRightDown, kWalkLl, true}, {kDown, kWalkLf, false}, {kLeftDown, kWalkLl, false},
                          {kLeftUp, kWalkUl, false},   {kUp, kWalkUb, false},   {kRightUp, kWalkUl, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(FacingImageOf(c.facing).picture, c.picture) << Number(c.facing);
        EXPECT_EQ(FacingImageOf(c.facing).mirrored, c.mirrored) << Number(c.facing);
    }
}

TEST_F(FloorPetsTest, WalkFramesStayBelowTheFrameCountAndNoFramesShowNothing) {
    WriteAnim("shop_cat/sc_lf.anm", 3);  // short of art (the two share one sheet)
    WriteAnim("shop_cat/sc_ll.anm", 10);
    // sc_ul is missing altogether.
    const auto ten = TAnimatedTexture::Get("shop_cat/sc_ll");
    const auto three = TAnimatedTexture::Get("shop_cat/sc_lf");
    EXPECT_EQ(WalkFrame(7, ten), 7);
    // A frame past the end wraps by the picture's own count: 7 mod 3 is 1.
    EXPECT_EQ(WalkFrame(7, three), 1);
    // A negative frame wraps up from the end, -1 to 2 of three, where C++'s own remainder would
    // give -1.
    EXPECT_EQ(WalkFrame(-1, three), 2);
    EXPECT_EQ(WalkFrame(7, nullptr), -1);

    // The store pet's walk: frame = walked / 3 mod 10, within what its picture has.
    FRStorePet& pet = PetOut({6, 6}, StorePetKind::kKitten);
    // 27.5 / 3 is 9.17, cut to 9, and 9 mod 10 stays 9.
    pet.GetWalker().mWalked = 27.5f;  // frame 9
    struct Case {
        Facing facing;
        int frame;
        bool mirrored;
    };
    // Frame 9 fits the ten frames of sc_ll, in both its plain and mirrored use. The three frames
    // of sc_lf wrap it to 9 mod 3 = 0, and the absent sc_ul gives -1, which shows nothing.
    const Case cases[] = {{Facing::kLeftDown, 9, false},
                          {Facing::kRightDown, 9, true},
                          {Facing::kDown, 0, false},
                          {Facing::kLeftUp, -1, false}};
    for (const Case& c : cases) {
        pet.GetWalker().mFacing = c.facing;
        pet.Animate();
        EXPECT_EQ(pet.GetSprite()->GetFrame(), c.frame) << "facing " << Number(c.facing);
        EXPECT_EQ((pet.GetSprite()->mParams.mFlags & kDrawMirrorX) != 0, c.mirrored) << "facing " << Number(c.facing);
    }
}

TEST_F(FloorPetsTest, AStorePetKindOutsideItsTablesIsLoggedAndNone) {
    FRStorePet& pet = mWorld->mStorePet;
    pet = FRStorePet(&mWorld->mFloor, mWorld.get(), 1.0f);
    EXPECT_EQ(pet.GetPetKind(), StorePetKind::kNone);
    pet.SetKind(StorePetKind::kHedgehog);
    EXPECT_EQ(pet.GetPetKind(), StorePetKind::kHedgehog);
    // The pet is a hedgehog when the loop starts, so the first pass proves that a refused kind
    // replaces the old one instead of leaving it in place.
    for (int bad : {4, -1, 1000}) {
        pet.SetKind(static_cast<StorePetKind>(bad));
        EXPECT_EQ(pet.GetPetKind(), StorePetKind::kNone) << bad;
    }
    // One entry for each of the three bad values; setting the hedgehog must add none.
    EXPECT_EQ(CountLogged("FRStorePet::SetKind: no store pet of kind"), 3);
}

TEST_F(FloorPetsTest, TheStorePetRestsLeavesAndComesHome) {
    FRStorePet& pet = mWorld->mStorePet;
    pet = FRStorePet(&mWorld->mFloor, mWorld.get(), 1.0f);
    pet.ResetForDay();
    EXPECT_TRUE(pet.IsResting());
    EXPECT_TRUE(pet.IsBusy());
    EXPECT_FALSE(mWorld->mFloor.CellAt(kHome.x, kHome.y).mStorePet) << "a resting pet keeps no cell";
    // Kept to compare after the rest, since the thinks of a resting pet must not use up its mess
    // countdown.
    const int countdown = pet.GetMessCountdown();
    // Busy and resting are separate states: the thinks run the rest timer out and end the first,
    // while the second lasts until LeaveHome.
    for (int i = 0; i < FRStorePet::kRestTicks; ++i)
        pet.Think();
    EXPECT_FALSE(pet.IsBusy()) << "rested for 1500 thinks";
    EXPECT_EQ(pet.GetMessCountdown(), countdown) << "no mess countdown while resting";
    EXPECT_TRUE(pet.IsResting()) << "until it is let out";

    pet.LeaveHome();
    EXPECT_FALSE(pet.IsResting());
    // Leaving fills the timer again, so the next rest has its full length.
    EXPECT_EQ(pet.GetRestTimer(), FRStorePet::kRestTicks);
    EXPECT_TRUE(mWorld->mFloor.IsCounterSpot(LastPathCell(pet).x, LastPathCell(pet).y)) << "off to a counter";

    // Nothing to do: home it walks, and on its doghouse cell it rests.
    pet.ClearPath();
    pet.PlaceOnCell(6, 6);
    pet.Think();
    EXPECT_EQ(LastPathCell(pet), kHome);
    pet.ClearPath();
    pet.PlaceOnCell(kHome.x, kHome.y);
    pet.Think();
    EXPECT_TRUE(pet.IsResting());
    EXPECT_FALSE(mWorld->mFloor.CellAt(kHome.x, kHome.y).mStorePet);
}

TEST_F(FloorPetsTest, TheMessCountdownPausesWhileAMessLies) {
    FRStorePet& pet = PetOut({6, 6});
    pet.SetMessCountdown(100);
    pet.Think();
    EXPECT_EQ(pet.GetMessCountdown(), 99);
    MessAt(2, 2);
    // The Think before has queued the walk home; clearing it puts the pet back to standing still,
    // so the mess is what differs from the first count.
    pet.ClearPath();
    pet.Think();
    EXPECT_EQ(pet.GetMessCountdown(), 99) << "paused by the mess on the floor";
    // The floor must be empty again, or the pause would hold the countdown below at 1.
    mWorld->RemoveMesses(true);

    // Run out, the pet leaves a mess where it stands and counts 250..499 again.
    pet.ClearPath();
    // One think takes the count from 1 to 0, so the mess is due within that same call.
    pet.SetMessCountdown(1);
    pet.Think();
    ASSERT_EQ(mWorld->GetMessCount(), 1);
    EXPECT_EQ(mWorld->mMesses[0]->GetPositionCell(), (CellPos{6, 6}));
    EXPECT_GE(pet.GetMessCountdown(), 250);
    EXPECT_LT(pet.GetMessCountdown(), 500);
}

TEST_F(FloorPetsTest, TheStorePetCheersOnlyAnUnhappyCustomerOnItsCell) {
    struct Case {
        const char* name;
        float mood;  // of a browsing customer on the pet's cell
        bool rival;  // the rival stands there instead
        bool stays;
    };
    // 799 and 800 sit on either side of the limit: a customer must be strictly below 800 to keep
    // the pet.
    const Case cases[] = {
        {"mood 799", 799.0f, false, true},
        {"mood 800", 800.0f, false, false},
        {"the rival, not a customer", 0.0f, true, false},
    };
    for (const Case& c : cases) {
        FRStorePet& pet = PetOut({6, 6});
        if (c.rival) {
            mWorld->mAntagonist = FRAntagonist(&mWorld->mFloor, mWorld.get(), 1.0f);
            ASSERT_TRUE(mWorld->mAntagonist.PlaceOnCell(6, 6));
        } else {
            FRCustomer& customer = Make(CustomerType::kDad, PetSpecies::kFish, PetColour::kRed, {6, 6});
            // The table and the messages count mood in thousandths while SetMood takes a fraction,
            // so 799 becomes 0.799.
            customer.SetMood(c.mood / 1000.0f);
        }
        pet.Think();
        // Staying shows as a path left empty, because a pet with nothing to do would have queued
        // its way home.
        EXPECT_EQ(pet.GetPath().empty(), c.stays) << c.name;
        if (c.stays)
            EXPECT_FLOAT_EQ(pet.GetWalker().mDuration, 10.0f) << c.name << ": it waits by the customer";
        else
            EXPECT_EQ(LastPathCell(pet), kHome) << c.name << ": nothing to do, it goes home";
        // The next case puts its own visitor on the same cell, so this one must be gone first.
        mWorld->RemoveCustomers(true);
        mWorld->mAntagonist.ReleaseCell();
    }
}

TEST_F(FloorPetsTest, TheStorePetFollowsTheUnhappiestWaitingCustomerAndForgetsAGoneOne) {
    FRStorePet& pet = PetOut({6, 6});
    FRCustomer& calm = Waiting(CustomerType::kDad);
    // 0.9 is 900 in thousandths, above the limit of 800, so this customer waits but is not a
    // candidate at any point in the test.
    calm.SetMood(0.9f);
    EXPECT_EQ(mWorld->FindWaitingCustomer(), nullptr) << "nobody below 800";
    FRCustomer& cross = Make(CustomerType::kDad, PetSpecies::kFish, PetColour::kRed, mWorld->mFloor.GetCounterSpot(1));
    cross.SetState(CustomerState::kWaiting);
    cross.SetMood(0.3f);
    FRCustomer& crosser =
        Make(CustomerType::kDad, PetSpecies::kFish, PetColour::kRed, mWorld->mFloor.GetCounterSpot(2));
    crosser.SetState(CustomerState::kWaiting);
    // The lowest mood belongs to the customer made last, so the pet's choice must come from the
    // mood and not from who was there first.
    crosser.SetMood(0.2f);
    pet.Think();
    EXPECT_EQ(pet.GetFollowedCustomer(), &crosser);
    EXPECT_EQ(LastPathCell(pet), crosser.GetPositionCell());

    mWorld->RemoveCustomer(&crosser);
    // Checked before another Think runs: the removal itself must clear the pet's pointer, which
    // would otherwise point at a deleted customer.
    EXPECT_EQ(pet.GetFollowedCustomer(), nullptr) << "a deleted customer is not followed";
    pet.ClearPath();
    pet.Think();
    EXPECT_EQ(pet.GetFollowedCustomer(), &cross);
    cross.SetState(CustomerState::kLeaving);
    // The path is left alone this time. This one Think has to notice the change of state, drop the
    // old walk and queue the way home.
    pet.Think();
    EXPECT_EQ(pet.GetFollowedCustomer(), nullptr) << "one who stops waiting is dropped";
    EXPECT_EQ(LastPathCell(pet), kHome) << "its walk to the customer dropped with it";
}

TEST_F(FloorPetsTest, TheStorePetChasesTheRivalUnlessSheIsLeaving) {
    for (VisitorState state : {VisitorState::kLooking, VisitorState::kStaying, VisitorState::kLeaving}) {
        FRStorePet& pet = PetOut({6, 6});
        FRAntagonist& rival = mWorld->mAntagonist;
        rival = FRAntagonist(&mWorld->mFloor, mWorld.get(), 1.0f);
        ASSERT_TRUE(rival.PlaceOnCell(10, 10));
        rival.SetState(state);
        mWorld->mAntagonistPresent = true;
        pet.Think();
        // One comparison covers both outcomes: the path must end on the rival's cell while she
        // looks or stays, and must not when she is leaving.
        EXPECT_EQ(LastPathCell(pet) == (CellPos{10, 10}), state != VisitorState::kLeaving) << "state " << int(state);
        // The next pass overwrites the rival, so her mark on the cell is taken off while she still
        // knows where she stands.
        rival.ReleaseCell();
    }
}

TEST_F(FloorPetsTest, ALoosePetLeavesAMessOnlyWhenItStands) {
    Pet(PetSpecies::kHedgehog, PetColour::kRed).SetCount(2);
    ASSERT_TRUE(mWorld->LetPetEscape(&Pet(PetSpecies::kHedgehog, PetColour::kRed)));
    FREscapedPet& loose = mWorld->mEscapedPets[0];
    ASSERT_TRUE(loose.IsActive());
    loose.ClearPath();
    ASSERT_TRUE(loose.PlaceOnCell(5, 5));
    loose.SetMessCountdown(1);
    // A queued waypoint is enough to count as walking. UpdateWalk is not called, so the pet
    // remains on (5, 5).
    loose.AddWaypoint(kWaypointMove, 5, 6, nullptr, false);  // walking
    loose.Think();
    EXPECT_EQ(loose.GetMessCountdown(), 0) << "the countdown runs on";
    EXPECT_EQ(mWorld->GetMessCount(), 0) << "but no mess while it walks";
    // Set before the path is cleared, so that being carried is now the one thing that holds the
    // mess back.
    loose.SetCarried(true);
    loose.ClearPath();
    loose.Think();
    EXPECT_EQ(mWorld->GetMessCount(), 0) << "nor while it is carried";
    loose.SetCarried(false);
    // The countdown has stood at 0 since the walk, so the mess still owed drops on the first think
    // that finds the pet standing and not carried, and the count starts again.
    loose.Think();
    ASSERT_EQ(mWorld->GetMessCount(), 1);
    EXPECT_EQ(mWorld->mMesses[0]->GetPositionCell(), (CellPos{5, 5}));
    EXPECT_GE(loose.GetMessCountdown(), 250);
    EXPECT_FALSE(loose.GetPath().empty()) << "and wanders on";

    loose.SetActive(false);
    const int countdown = loose.GetMessCountdown();
    loose.Think();
    EXPECT_EQ(loose.GetMessCountdown(), countdown) << "an empty slot does nothing";
}

TEST_F(FloorPetsTest, EscapesKeepToTheSeasonsLimitAndComeBackIntoStock) {
    for (PetColour colour : {PetColour::kRed, PetColour::kGreen, PetColour::kBlue})
        Pet(PetSpecies::kHedgehog, colour).SetCount(1);
    EXPECT_FALSE(mWorld->LetPetEscape(nullptr));
    EXPECT_FALSE(mWorld->LetPetEscape(&Pet(PetSpecies::kHamster, PetColour::kRed))) << "none in stock";
    ASSERT_TRUE(mWorld->LetPetEscape(&Pet(PetSpecies::kHedgehog, PetColour::kRed)));
    // An escape takes the animal out of stock, which is why the return below has to add it back.
    EXPECT_EQ(Pet(PetSpecies::kHedgehog, PetColour::kRed).GetCount(), 0);
    EXPECT_FALSE(mWorld->LetPetEscape(&Pet(PetSpecies::kHedgehog, PetColour::kGreen))) << "spring: one loose at a time";
    mWorld->GetProgress().At(ProgressRecord::kWeek) = 40;  // winter: four
    EXPECT_TRUE(mWorld->LetPetEscape(&Pet(PetSpecies::kHedgehog, PetColour::kGreen)));
    EXPECT_TRUE(mWorld->LetPetEscape(&Pet(PetSpecies::kHedgehog, PetColour::kBlue)));
    // Slots fill in order, so the third escape lands in slot 2.
    EXPECT_EQ(mWorld->mEscapedPets[2].GetPet(), &Pet(PetSpecies::kHedgehog, PetColour::kBlue));
    EXPECT_EQ(mWorld->mEscapedPets[2].GetIndex(), 2);

    mWorld->SetCurrentEscapedPet(&mWorld->mEscapedPets[1]);
    EXPECT_TRUE(mWorld->mEscapedPets[1].IsCarried());
    // One of the three is being carried at this point, and it must go back with the others, losing
    // its carried mark and its place as the current escapee.
    mWorld->ReturnEscapedPets(0, true);
    for (const FREscapedPet& slot : mWorld->mEscapedPets) {
        EXPECT_FALSE(slot.IsActive());
        EXPECT_FALSE(slot.IsCarried());
    }
    EXPECT_EQ(mWorld->mCurrentEscapee, -1);
    for (PetColour colour : {PetColour::kRed, PetColour::kGreen, PetColour::kBlue})
        EXPECT_EQ(Pet(PetSpecies::kHedgehog, colour).GetCount(), 1) << "back in stock, colour " << Number(colour);
    // A freed slot must leave the draw list too, since the list holds plain pointers to the
    // actors.
    EXPECT_EQ(std::count_if(mWorld->mDrawList.begin(), mWorld->mDrawList.end(),
                            [](FRActor* a) { return a->GetKind() == ActorKind::EscapedPet; }),
              0);
}

TEST_F(FloorPetsTest, MessesKeepToTheSeasonsLimitAndOneACell) {
    MessAt(2, 2);
    EXPECT_EQ(mWorld->AddMess(2, 2), nullptr) << "one mess a cell";
    MessAt(3, 2);
    MessAt(4, 2);
    // Cell (5, 2) is still free, so the refusal comes from the limit and not from the rule of one
    // mess a cell.
    EXPECT_EQ(mWorld->AddMess(5, 2), nullptr) << "spring: three";
    mWorld->GetProgress().At(ProgressRecord::kWeek) = 40;
    for (int x = 5; x < 8; ++x)
        MessAt(x, 2);
    EXPECT_EQ(mWorld->AddMess(9, 2), nullptr) << "winter: six";
    EXPECT_TRUE(mWorld->mFloor.CellAt(4, 2).mMess) << "a mess marks its cell";

    struct Near {
        CellPos from, mess;
    };
    // Messes now lie on row 2 from x = 2 to 7. From (3, 3) the one at (3, 2) is a single step
    // away, while its neighbours at (2, 2) and (4, 2) are two.
    const Near cases[] = {{{2, 9}, {2, 2}}, {{6, 3}, {6, 2}}, {{3, 3}, {3, 2}}, {{8, 2}, {7, 2}}};
    for (const Near& c : cases)
        EXPECT_EQ(mWorld->FindNearestMess(c.from.x, c.from.y)->GetPositionCell(), c.mess);
    mWorld->RemoveMesses(true);
    EXPECT_EQ(mWorld->FindNearestMess(3, 3), nullptr);

    // The paw carpet keeps about half of them off the floor (outside a tutorial).
    mWorld->SetUpgradeFlag(kUpgradePawCarpet, true, false);
    int made = 0;
    for (int i = 0; i < 200; ++i) {
        // Each mess is removed at once, so neither the limit nor a taken cell can refuse the next
        // and the carpet's chance alone decides. i % 19 keeps x within 0 to 18.
        if (FRMess* mess = mWorld->AddMess(i % 19, 5)) {
            ++made;
            mWorld->RemoveMess(mess);
        }
    }
    // 200 even chances give about 100 with a standard deviation of about 7, so these bounds lie
    // some four deviations out and bad luck rarely fails the test.
    EXPECT_GT(made, 70);
    EXPECT_LT(made, 130);
}

TEST_F(FloorPetsTest, AMessFadesWithItsAmountAndBubblesWhileScrubbed) {
    CopyAsset("particles/ptcl_bubbles.lua");
    CopyAsset("particles/bubble.png");
    FRMess* mess = MessAt(6, 6);
    struct Case {
        float scrubbed, alpha;
        bool almostClean, clean;
    };
    // Alpha is 1 - scrubbed / 100, so 80 leaves 0.2. Scrubbing past 100, as with 107, stops at 0
    // instead of turning negative.
    const Case cases[] = {
        {0, 1.0f, false, false}, {80, 0.2f, true, false}, {100, 0.0f, true, true}, {107, 0.0f, true, true}};
    for (const Case& c : cases) {
        mess->SetClean(false);
        mess->Scrub(c.scrubbed);
        EXPECT_FLOAT_EQ(mess->GetAlpha(), c.alpha) << c.scrubbed;
        EXPECT_EQ(mess->IsAlmostClean(), c.almostClean) << c.scrubbed;
        EXPECT_EQ(mess->IsClean(), c.clean) << c.scrubbed;
    }

    // Scrubbed every tick the bubbles keep rising; they stop 5 ticks after the last scrub and
    // are gone 80 ticks after that.
    mess->SetClean(false);
    // Thirty scrubs of 0.5 come to 15, well short of the 100 that clean a mess.
    for (int tick = 0; tick < 30; ++tick) {
        mess->Scrub(0.5f);
        mess->UpdateWalk();
        ASSERT_TRUE(mess->GetSparkles()->IsActive()) << "tick " << tick;
    }
    int emitting = 1;  // the last scrub's own tick
    // Four more updates after the first make the 5. The cap of 100 ends the loop if the bubbles
    // fail to stop.
    while (mess->GetSparkles()->IsActive() && emitting < 100) {
        mess->UpdateWalk();
        ++emitting;
    }
    EXPECT_EQ(emitting, 5);
    int fading = 0;
    // IsSparkling outlasts IsActive: bubbles already in the air go on after no new ones are made.
    while (mess->IsSparkling() && fading < 200) {
        mess->UpdateWalk();
        ++fading;
    }
    EXPECT_EQ(fading, 80);
    EXPECT_EQ(mess->GetSparkles()->GetScriptName(), TString("particles/ptcl_bubbles.lua"));
}

// At home the cleanbot stands whole inside the shop's picture, where a player can pick it up: its
// pictures are 80 by 60 pixels, drawn at 0.6 about its cell's point.
TEST_F(FloorPetsTest, TheCleanbotsHomeIsInsideThePicture) {
    FRCleanBot& bot = mWorld->mCleanBot;
    bot = FRCleanBot(&mWorld->mFloor, mWorld.get(), 3.0f);
    ASSERT_EQ(bot.GetPositionCell(), FRCleanBot::kHome);
    const TVec2 at = mWorld->mFloor.CellAt(FRCleanBot::kHome.x, FRCleanBot::kHome.y).mPoint;
    // Half the width is 0.6 * 80 / 2 = 24 and the height 0.6 * 60 = 36. The full height must fit
    // both above and below the point, so the result does not depend on which part of the picture
    // stands on it.
    constexpr float kHalfWidth = 0.6f * 80.0f / 2.0f, kHeight = 0.6f * 60.0f;
    EXPECT_GE(at.x - kHalfWidth, 0.0f);
    EXPECT_LE(at.x + kHalfWidth, 1024.0f);
    EXPECT_GE(at.y - kHeight, 0.0f);
    EXPECT_LE(at.y + kHeight, 600.0f);
}

// Each facing shows the cleanbot's picture of its own name, the right-hand ones mirrored.
TEST_F(FloorPetsTest, TheCleanbotShowsEachFacingsPicture) {
    const char* const kNames[] = {"ll", "lf", "ul", "ub"};
    std::map<const TTexture*, std::string> names;
    for (const char* name : kNames) {
        CopyAsset(std::string("cleanbot/bot_") + name + ".png");
        const TString asset = TString::Format("cleanbot/bot_%s", name);
        const std::shared_ptr<TTexture> picture = TTexture::Get(asset);
        ASSERT_TRUE(picture) << name;
        // The names are looked up by texture address, so the bot has to draw these very objects;
        // they are registered before it is built.
        mWorld->GetAssets().AddAsset(asset, picture);
        names[picture.get()] = name;
    }
    FRCleanBot& bot = mWorld->mCleanBot;
    bot = FRCleanBot(&mWorld->mFloor, mWorld.get(), 3.0f);
    // A texture missing from the map yields an empty name, which matches none of the expected ones
    // and so fails the check.
    EXPECT_EQ(names[bot.GetSprite()->GetTexture().get()], "lf") << "at rest";
    const struct {
        Facing facing;
        const char* picture;
        bool mirrored;
    } cases[] = {{Facing::kRightDown, "ll", true}, {Facing::kDown, "lf", false}, {Facing::kLeftDown, "ll", false},
                 {Facing::kLeftUp, "ul", false},   {Facing::kUp, "ub", false},   {Facing::kRightUp, "ul", true}};
    for (const auto& c : cases) {
        bot.GetWalker().mFacing = c.facing;
        bot.UpdateFacingImage();
        EXPECT_EQ(names[bot.GetSprite()->GetTexture().get()], c.picture) << "facing " << Number(c.facing);
        EXPECT_EQ((bot.GetSprite()->mParams.mFlags & kDrawMirrorX) != 0, c.mirrored) << "facing " << Number(c.facing);
    }
}

TEST_F(FloorPetsTest, TheCleanbotScrubsTheNearestMessAwayAndDrivesHome) {
    FRCleanBot& bot = mWorld->mCleanBot;
    bot = FRCleanBot(&mWorld->mFloor, mWorld.get(), 3.0f, 7, 7);
    EXPECT_EQ(bot.GetPositionCell(), FRCleanBot::kHome) << "it starts at home whatever it is given";
    EXPECT_FALSE(bot.CanInteract()) << "not without its upgrade";
    mWorld->SetUpgradeFlag(kUpgradeCleanBot, true, false);
    EXPECT_TRUE(bot.CanInteract());
    // The far mess is added first, so a bot that took the oldest one instead of the nearest would
    // fail.
    MessAt(13, 9);  // far
    MessAt(12, 3);  // near
    int ticks = 0;
    // Runs whole ticks until the condition holds: move, decide, set the picture, then take
    // scrubbed messes off the floor. The tick count carries over, so the three runs share one
    // budget of 3000.
    auto run = [&](auto done) {
        for (; ticks < 3000 && !done(); ++ticks) {
            bot.UpdateWalk();
            bot.Think();
            bot.UpdateFacingImage();
            // With false the messes not yet clean stay, as the one at (13, 9) shows after the
            // first run; the other tests pass true to empty the floor.
            mWorld->RemoveMesses(false);
        }
    };
    run([&] { return mWorld->GetMessCount() < 2; });
    ASSERT_EQ(mWorld->GetMessCount(), 1);
    EXPECT_EQ(mWorld->mMesses[0]->GetPositionCell(), (CellPos{13, 9})) << "the near one went first";
    EXPECT_EQ(mWorld->mMessesCleanedToday, 1);
    EXPECT_TRUE(mWorld->mCleaningSoundOn);
    run([&] { return mWorld->GetMessCount() == 0; });
    EXPECT_EQ(mWorld->mMessesCleanedToday, 2);
    // Both are required, the home cell and a used-up path, so that the drive has really ended.
    run([&] { return bot.GetPositionCell() == FRCleanBot::kHome && bot.GetPath().empty(); });
    EXPECT_EQ(bot.GetPositionCell(), FRCleanBot::kHome);
    // Reaching 3000 means that some run gave up before its condition held; the message then tells
    // where the bot got stuck.
    EXPECT_LT(ticks, 3000) << mWorld->GetMessCount() << " messes, at " << bot.GetPositionCell().x << ","
                           << bot.GetPositionCell().y << ", path " << PathText(bot);

    bot.SetCarried(true);
    // The same near cell that drew the bot before, so an empty path now can be put down to its
    // being carried.
    MessAt(12, 3);
    bot.Think();
    EXPECT_TRUE(bot.GetPath().empty()) << "carried, it does nothing";
}

}  // namespace
