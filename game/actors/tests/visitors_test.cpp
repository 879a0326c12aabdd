// The rival and the celebrity on a bare shop floor, and two worlds run alike.
#include "engine/graphics/animated_sprite.h"
#include "game/actors/actor_sparkles.h"
#include "game/actors/tests/customer_fixture.h"

namespace {

// Rival and Celebrity build over the world's own members, so the world and the test look at the
// same visitor. Still then drives one decision at a time, without UpdateWalk, while RunFloor
// further down runs complete ticks.
class VisitorsTest : public CustomerTest {
protected:
    void SetUp() override {
        CustomerTest::SetUp();
        SetObstacles({});
        mWorld->GetProgress().At(ProgressRecord::kWeek) = 12;
    }
    // Think with the walker stood still, as the tick thinks once a step or idle is over.
    template <class Visitor>
    void Still(Visitor& v) {
        // The step is ended first and the path dropped next, so Think meets a visitor with nothing
        // left to do. A path laid by one call is thrown away by the next before it is walked.
        v.GetWalker().FinishStep();
        v.ClearPath();
        v.Think();
    }
    FRAntagonist& Rival(CellPos cell, VisitorState state) {
        FRAntagonist& rival = mWorld->mAntagonist;
        rival = FRAntagonist(&mWorld->mFloor, mWorld.get(), 1.0f);
        EXPECT_TRUE(rival.PlaceOnCell(cell.x, cell.y));
        rival.SetState(state);
        // The member exists whether or not she is in the shop; this flag is what makes the world
        // count her.
        mWorld->mAntagonistPresent = true;
        return rival;
    }
    FRCelebrity& Celebrity(CellPos cell, VisitorState state) {
        FRCelebrity& zel = mWorld->mCelebrity;
        zel = FRCelebrity(&mWorld->mFloor, mWorld.get(), 1.0f);
        EXPECT_TRUE(zel.PlaceOnCell(cell.x, cell.y));
        zel.SetState(state);
        mWorld->mCelebrityPresent = true;
        return zel;
    }
};

TEST_F(VisitorsTest, TheRivalStaysAHundredThinksAtTheCounterThenLeaves) {
    FRAntagonist& rival = Rival(mWorld->mFloor.GetCounterSpot(0), VisitorState::kToCounter);
    EXPECT_FALSE(rival.CanInteract()) << "the keeper cannot serve her";
    Still(rival);
    ASSERT_EQ(rival.GetState(), VisitorState::kStaying);
    EXPECT_FLOAT_EQ(rival.GetWalker().mDuration, 10.0f) << "one think per 10-tick idle";
    int thinks = 0;
    while (rival.GetState() == VisitorState::kStaying && thinks < 500) {
        Still(rival);
        ++thinks;
    }
    EXPECT_EQ(thinks, FRAntagonist::kStay + 1) << "a hundred at the counter, then the one that sends her";
    EXPECT_EQ(rival.GetState(), VisitorState::kLeaving);
    EXPECT_EQ(rival.GetCounterSpot(), -1);
    // Cuts out the last cell of the path. A path of one cell has no space: rfind then gives npos,
    // npos + 1 wraps to 0, and the whole text is compared.
    EXPECT_EQ(PathText(rival).substr(PathText(rival).rfind(' ') + 1), "17,-1") << "out through the exit";
    // At 1 in 20, a stay of 101 thinks passes without a sparkle about 0.6 times in a hundred (0.95
    // to the power 101), so one is nearly certain by the time she leaves.
    EXPECT_TRUE(rival.IsSparkling()) << "about one think in 20 shows her anger";
}

// A running tutorial holds her stay: however long it runs, her hundred thinks start counting
// only once it is over.
TEST_F(VisitorsTest, ATutorialFreezesTheRivalsStay) {
    FRAntagonist& rival = Rival(mWorld->mFloor.GetCounterSpot(0), VisitorState::kStaying);
    ASSERT_TRUE(mWorld->StartTutorial(kTutorialBase));
    ASSERT_TRUE(mWorld->IsTutorialRunning());
    for (int think = 0; think < 3 * FRAntagonist::kStay; ++think)
        Still(rival);
    EXPECT_EQ(rival.GetState(), VisitorState::kStaying);
    EXPECT_EQ(rival.GetStayTimer(), FRAntagonist::kStay) << "not a think of her stay went by";

    mWorld->mTutorial.Finish(false);
    int thinks = 0;
    while (rival.GetState() == VisitorState::kStaying && thinks < 500) {
        Still(rival);
        ++thinks;
    }
    EXPECT_EQ(thinks, FRAntagonist::kStay + 1) << "the whole stay follows the tutorial";
}

TEST_F(VisitorsTest, TheStorePetDrivesTheRivalOutAndCharmsTheCelebrity) {
    FRStorePet& pet = mWorld->mStorePet;
    pet = FRStorePet(&mWorld->mFloor, mWorld.get(), 1.0f);
    // A pet at home charms nobody, as the end of this test shows, so it has to leave first. Its
    // path is cleared so that it is not bound elsewhere when it is put on the cell by hand.
    pet.LeaveHome();
    pet.ClearPath();
    ASSERT_TRUE(pet.PlaceOnCell(7, 7));

    // She stands on the pet's own cell: a store pet and a visitor can share one, which two
    // visitors cannot. One think is enough to drive her out, though her stay has hardly begun.
    FRAntagonist& rival = Rival({7, 7}, VisitorState::kStaying);
    Still(rival);
    EXPECT_EQ(rival.GetState(), VisitorState::kLeaving);
    EXPECT_TRUE(rival.IsSparkling());
    EXPECT_EQ(rival.GetSparkles()->GetScriptName(), TString("particles/ptcl_angry.lua"));
    EXPECT_FALSE(rival.GetPath().empty()) << "on her way out";

    ASSERT_TRUE(pet.PlaceOnCell(9, 9));
    FRCelebrity& zel = Celebrity({9, 9}, VisitorState::kLooking);
    Still(zel);
    EXPECT_EQ(zel.GetState(), VisitorState::kLooking) << "she stays put";
    EXPECT_TRUE(zel.GetPath().empty());
    EXPECT_EQ(zel.GetSparkles()->GetScriptName(), TString("particles/ptcl_hearts.lua"));

    pet.GoHome();  // resting, it charms nobody
    const int before = zel.GetStayTimer();
    Still(zel);
    EXPECT_FALSE(zel.GetPath().empty() && zel.GetWalker().IsStepOver()) << "she looks round again";
    EXPECT_EQ(zel.GetStayTimer(), before - 1);
}

TEST_F(VisitorsTest, TheCelebrityTipsOncePerVisit) {
    for (bool box : {false, true}) {
        mWorld->SetUpgradeFlag(kUpgradeDonationBox, box, false);
        const int cash = mWorld->GetProgress().At(ProgressRecord::kCash);
        const int donations = mWorld->GetProgress().At(ProgressRecord::kDonations);
        const size_t popups = mWorld->mPopups.GetPopups().size();
        FRCelebrity& zel = Celebrity(mWorld->mFloor.GetCounterSpot(1), VisitorState::kToCounter);
        // The cash is compared after all six thinks, so a second tip would show as 100 instead of
        // 50. It rises with or without the box; the donation totals need the box.
        for (int think = 0; think < 6; ++think)
            Still(zel);
        EXPECT_EQ(zel.GetState(), VisitorState::kLeaving) << "box " << box;
        EXPECT_EQ(mWorld->GetProgress().At(ProgressRecord::kCash), cash + 50) << "box " << box;
        EXPECT_EQ(mWorld->GetProgress().At(ProgressRecord::kDonations), donations + (box ? 50 : 0)) << "box " << box;
        EXPECT_EQ(mWorld->mDonationsToday, box ? 50 : 0);
        EXPECT_EQ(mWorld->mPopups.GetPopups().size(), popups + 1) << "box " << box;
        // Clears the day's total for the next round, and after the last round for the check below
        // that a donation of 0 adds nothing.
        mWorld->mDonationsToday = 0;
        zel.ReleaseCell();
    }
    mWorld->AddDonation(0);
    EXPECT_EQ(mWorld->mDonationsToday, 0);
}

TEST_F(VisitorsTest, AVisitorStandsOnFrameSixAndWalksWithinItsFrames) {
    // One sheet serves the four: the longest is written last.
    WriteAnim("msvask/evil_lf.anm", 3);
    WriteAnim("msvask/evil_ul.anm", 3);
    WriteAnim("msvask/evil_ub.anm", 3);
    WriteAnim("msvask/evil_ll.anm", 10);
    FRAntagonist& rival = Rival({5, 5}, VisitorState::kLooking);
    rival.Animate();
    EXPECT_EQ(rival.GetSprite()->GetFrame(), 6) << "standing";
    rival.WalkTo(6, 6, false);
    rival.UpdateWalk();
    ASSERT_FALSE(rival.IsStopped());
    // Facing and distance are set by hand, so the picture can be checked without walking there. 47
    // pixels give frame 9, the last of the ten in ll.
    rival.GetWalker().mFacing = Facing::kRightDown;  // ll mirrored
    rival.GetWalker().mWalked = 47.0f;
    rival.Animate();
    EXPECT_EQ(rival.GetSprite()->GetFrame(), 9);
    EXPECT_TRUE(rival.GetSprite()->mParams.mFlags & kDrawMirrorX);
    // The same 47 pixels now meet an animation of three frames. Frame 9 would be past its end, so
    // the number has to wrap: 9 mod 3 is 0. The mirror flag must be cleared again as well, since
    // lf is drawn as it is.
    rival.GetWalker().mFacing = Facing::kDown;  // the three-frame lf
    rival.Animate();
    EXPECT_EQ(rival.GetSprite()->GetFrame(), 0);
    EXPECT_FALSE(rival.GetSprite()->mParams.mFlags & kDrawMirrorX);

    FRCelebrity& zel = Celebrity({8, 8}, VisitorState::kLooking);  // no pictures at all
    zel.Animate();
    EXPECT_EQ(zel.GetSprite()->GetFrame(), -1) << "nothing to show, nothing shown";
}

// One world's floor pets, visitors and messes for a number of ticks, as the tick runs them.
void RunFloor(ShopWorld& w, int ticks) {
    // The walkers share one floor and the world's random numbers, so the order of the calls is
    // part of the outcome. Moving comes before thinking, which lets a decision start from the cell
    // reached in this tick.
    for (int t = 0; t < ticks; ++t) {
        w.mStorePet.UpdateWalk();
        w.mStorePet.Think();
        w.mStorePet.Animate();
        for (FRVisitor* v : {static_cast<FRVisitor*>(&w.mAntagonist), static_cast<FRVisitor*>(&w.mCelebrity)})
            v->UpdateWalk();
        w.mAntagonist.Think();
        w.mCelebrity.Think();
        w.mAntagonist.Animate();
        w.mCelebrity.Animate();
        for (FREscapedPet& pet : w.mEscapedPets)
            if (pet.IsActive()) {
                pet.UpdateWalk();
                pet.Think();
                pet.Animate();
            }
        w.mCleanBot.UpdateWalk();
        w.mCleanBot.Think();
        w.RemoveMesses(false);
        // An index, with the size read anew on each pass, keeps the loop valid if a mess is added
        // to the list while another one updates.
        for (size_t i = 0; i < w.mMesses.size(); ++i) {
            w.mMesses[i]->UpdateWalk();
            w.mMesses[i]->Update();
        }
    }
}

std::string FloorState(ShopWorld& w) {
    std::vector<FRTileActor*> walkers = {&w.mStorePet, &w.mAntagonist, &w.mCelebrity, &w.mCleanBot};
    for (FREscapedPet& pet : w.mEscapedPets)
        walkers.push_back(&pet);
    for (const auto& mess : w.mMesses)
        walkers.push_back(mess.get());
    std::string text;
    for (FRTileActor* a : walkers)
        text += CellsText({a->GetPositionCell(), a->GetOccupiedCell()}) + ";";
    text += std::to_string(int(w.mAntagonist.GetState())) + std::to_string(int(w.mCelebrity.GetState()));
    text += " messes " + std::to_string(w.GetMessCount()) + " cleaned " + std::to_string(w.mMessesCleanedToday);
    text += " cash " + std::to_string(w.GetProgress().At(ProgressRecord::kCash));
    // Rand moves the generator on, so this call changes the world and belongs at the end. Two runs
    // that ended on the same cells but drew a different number of times would almost surely part
    // here.
    text += " next draw " + std::to_string(w.Rand());
    return text;
}

TEST_F(VisitorsTest, TwoWorldsWithOneSeedEndAlike) {
    std::string states[2];
    for (std::string& state : states) {
        // The old world goes before the next is built; assigning directly would construct the
        // second while the first was still alive.
        mWorld.reset();
        mWorld = std::make_unique<ShopWorld>(BareWorld{});
        ShopWorld& w = *mWorld;
        w.SeedRandom(77);
        // The shift is running and the door counter is past the 30 at which it lets visitors
        // through, so the rival and the celebrity can come in.
        w.mShiftTimeLeft = 300;
        w.mDoorCounter = 60;
        w.GetProgress().At(ProgressRecord::kWeek) = 40;
        SetObstacles({});
        w.mScenery[kSceneryDoghouse].SetCell(15, 2);
        for (PetColour colour : {PetColour::kRed, PetColour::kGreen, PetColour::kBlue})
            w.mSalePets[SalePetIndex(PetSpecies::kHedgehog, colour)] = FRSalePet(PetSpecies::kHedgehog, colour, &w);
        for (PetColour colour : {PetColour::kRed, PetColour::kGreen, PetColour::kBlue})
            w.mSalePets[SalePetIndex(PetSpecies::kHedgehog, colour)].SetCount(2);
        w.SetUpgradeFlag(kUpgradeCleanBot, true, false);
        w.mCleanBot = FRCleanBot(&w.mFloor, &w, 3.0f);
        w.mStorePet = FRStorePet(&w.mFloor, &w, 1.0f);
        w.mStorePet.SetKind(StorePetKind::kPuppy);
        w.mStorePet.LeaveHome();
        w.mAntagonist = FRAntagonist(&w.mFloor, &w, 1.0f);
        w.mCelebrity = FRCelebrity(&w.mFloor, &w, 1.0f);
        w.SpawnAntagonist();
        w.SpawnCelebrity();
        for (PetColour colour : {PetColour::kRed, PetColour::kGreen, PetColour::kBlue})
            w.LetPetEscape(&w.mSalePets[SalePetIndex(PetSpecies::kHedgehog, colour)]);
        RunFloor(w, 1500);
        state = FloorState(w);
    }
    EXPECT_EQ(states[0], states[1]);
    // Two empty texts would also be equal; this makes sure there was something to compare.
    EXPECT_NE(states[0].find("messes"), std::string::npos);
}

}  // namespace
