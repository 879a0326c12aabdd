// The player's hands on the floor: what the mouse picks and in which order, the cursor, clicks
// that queue keeper tasks or start a drag, supplies dropped on cages and on the floor, tutorial
// filters, the mop; and the world's keeper operations with a shop of plain records behind them.
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/texture.h"
#include "game/actors/tests/fake_keeper_link.h"
#include "game/actors/tests/world_fixture.h"

class InputTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        mBox = Picture("box.png", 40, 40, false);
        ShopWorld& w = *mWorld;
        for (PetSpecies species : kPetSpecies)
            for (PetColour colour : kPetColours)
                w.mSalePets[SalePetIndex(species, colour)] = FRSalePet(species, colour, &w);
        w.mCages[kCageSlotFishTank] = FRPetCage(&w, kUpgradeFishTank, kSupplyFishFood, kSupplyVacuumPump);
        w.mCages[kCageSlotExoticFishTank] = FRPetCage(&w, kUpgradeExoticFishTank, kSupplyFishFood, kSupplyVacuumPump);
        w.mProgress.Upgrade(kUpgradeFishTank) = w.mProgress.Upgrade(kUpgradeExoticFishTank) = 1;
        // The fish are in stock and swim in the tanks: red and yellow in the fish tank, the
        // others in the exotic one. Only those a test gives a picture are under the mouse.
        for (PetColour colour : kPetColours) {
            const bool redOrYellow = colour == PetColour::kRed || colour == PetColour::kYellow;
            FRPetCage& tank = w.mCages[redOrYellow ? kCageSlotFishTank : kCageSlotExoticFishTank];
            Fish(colour).SetCount(5);
            Fish(colour).PutInCage(&tank, tank.AddPet(&Fish(colour)));
        }
        w.mTools[kToolSlotFishFood] = FRTool(kSupplyFishFood, &w);
        w.mProgress.Supply(kSupplyFishFood) = 1;
        w.mScenery[kSceneryCounter] = FRActor(&w, TString(), false);
        w.mScenery[kSceneryDoghouse] = FRActor(&w, TString(), false);
        w.mMop = FRMop(&w);
        w.mKeeper = FRShopKeeper(&w.mFloor, &w, 9.0f);
        w.mKeeper.SetLink(&mLink);
        w.mPlayState = kPlayStory;
    }
    // Gives the actor the 40 x 40 test box centred on a floor point.
    FRActor& Put(FRActor& actor, float x, float y) {
        actor.GetSprite()->SetImage(mBox);
        actor.GetSprite()->mParams.mTransform.m[2][0] = x;
        actor.GetSprite()->mParams.mTransform.m[2][1] = y;
        return actor;
    }
    FRActor* At(int x, int y) { return mWorld->FindActorAt(TPoint(x, y), DrawParams(), 1, -1); }
    FRSalePet& Fish(PetColour colour) { return *mWorld->GetSalePet(PetSpecies::kFish, colour); }
    FRCustomer& Customer(float x, float y) {
        FRCustomer* c = mWorld->AddCustomer(std::make_unique<FRCustomer>(&mWorld->mFloor, mWorld.get(), 1.0f));
        Put(*c, x, y);
        return *c;
    }
    // A tank answers the mouse while the keeper carries one of its fish.
    void Carry(PetColour colour) {
        mCarried = FRSalePet(PetSpecies::kFish, colour, mWorld.get());
        ASSERT_TRUE(mWorld->mKeeper.PickUp(&mCarried, false));
    }
    void Move(int x, int y) { mWorld->OnMouseMove(TPoint(x, y)); }
    void Click(int x, int y) {
        Move(x, y);
        mWorld->PickAt(true);
        mWorld->ClickObject(TPoint(x, y), DrawParams(), 1, -1);
    }

    std::shared_ptr<TTexture> mBox;
    FakeKeeperLink mLink;
    FRSalePet mCarried;
};

TEST_F(InputTest, PickOrderFavoursPetsThenCagesThenCustomersThenSupplies) {
    ShopWorld& w = *mWorld;
    Put(w.mScenery[kSceneryCounter], 200, 200);  // the sales counter, picked last
    Put(w.mTools[kToolSlotFishFood], 200, 200);
    FRCustomer& customer = Customer(200, 200);
    // Only a customer waiting on a counter spot answers the mouse.
    const CellPos spot = w.mFloor.GetCounterSpot(0);
    ASSERT_TRUE(customer.PlaceOnCell(spot.x, spot.y));
    customer.SetState(CustomerState::kWaiting);
    Put(customer, 200, 200);
    Put(w.mCages[kCageSlotExoticFishTank], 200, 200);
    Put(Fish(PetColour::kGreen), 200, 200);
    Carry(PetColour::kGreen);
    struct Step {
        const char* what;
        FRActor* expected;
        FRActor* thenHidden;
    };
    const Step steps[] = {
        {"a pet over its tank", &Fish(PetColour::kGreen), &Fish(PetColour::kGreen)},
        {"the tank over a customer", &w.mCages[kCageSlotExoticFishTank], &w.mCages[kCageSlotExoticFishTank]},
        {"a customer over the supplies", &customer, &customer},
        {"a supply over the counter", &w.mTools[kToolSlotFishFood], &w.mTools[kToolSlotFishFood]},
        {"the counter last", &w.mScenery[kSceneryCounter], &w.mScenery[kSceneryCounter]},
        {"nothing", nullptr, nullptr},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(At(200, 200), s.expected) << s.what;
        if (s.thenHidden)
            s.thenHidden->GetSprite()->mParams.mTransform.m[2][0] = 600;
    }
    // A supply that is not stocked answers no clicks.
    w.mTools[kToolSlotFishFood].GetSprite()->mParams.mTransform.m[2][0] = 200;
    w.mProgress.Supply(kSupplyFishFood) = 0;
    EXPECT_EQ(At(200, 200), nullptr);

    // Points are screen points: with the view scrolled the floor point is 224 further right.
    w.mViewOffset = TVec2(-224.0f, 0.0f);
    EXPECT_EQ(At(600 - 224, 200), &Fish(PetColour::kGreen));
    EXPECT_EQ(At(600, 200), nullptr);
}

// Where two pets of one tank overlap, the one drawn on top (further down the floor) takes the
// click, whichever comes first in the world's lists.
TEST_F(InputTest, OfTwoOverlappingPetsTheOneDrawnOnTopIsPicked) {
    // Fish draw the 40 pixel box at 0.4: 16 pixels across.
    Put(Fish(PetColour::kGreen), 200, 200);
    Put(Fish(PetColour::kBlue), 206, 206);
    struct Case {
        int x, y;
        FRActor* expected;
    };
    const Case cases[] = {
        {194, 194, &Fish(PetColour::kGreen)}, {204, 204, &Fish(PetColour::kBlue)}, {212, 212, &Fish(PetColour::kBlue)}};
    for (const Case& c : cases)
        EXPECT_EQ(At(c.x, c.y), c.expected) << c.x << "," << c.y;
    Put(Fish(PetColour::kBlue), 206, 194);
    EXPECT_EQ(At(204, 198), &Fish(PetColour::kGreen)) << "now behind";
    // Through the soft left half of the fish in front the one behind shows, and takes the click;
    // where nothing solid lies under the soft half, the soft half still picks its own fish.
    Put(Fish(PetColour::kBlue), 206, 206);
    Fish(PetColour::kBlue).GetSprite()->SetImage(PictureWithLeftHalf("soft.png", 40, 40, 60));
    Fish(PetColour::kBlue).GetSprite()->mParams.mFlags &= ~kDrawMirrorX;
    EXPECT_EQ(At(204, 204), &Fish(PetColour::kGreen));
    EXPECT_EQ(At(207, 204), &Fish(PetColour::kBlue));
    EXPECT_EQ(At(204, 210), &Fish(PetColour::kBlue));
}

TEST_F(InputTest, OfTwoOverlappingCustomersTheOneDrawnInFrontIsPicked) {
    // Two 40-pixel boxes 20 apart, waiting on neighbouring counter spots: where both are drawn the
    // click goes to the one standing lower, drawn over the other, whichever stands nearer the point.
    for (const bool leftInFront : {false, true}) {
        auto waiting = [this](float x, float y, int spot) -> FRCustomer& {
            FRCustomer& c = Customer(x, y);
            const CellPos cell = mWorld->mFloor.GetCounterSpot(spot);
            EXPECT_TRUE(c.PlaceOnCell(cell.x, cell.y));
            c.SetState(CustomerState::kWaiting);
            c.SetPosition(x, y);
            c.RefreshDepth();
            return c;
        };
        FRCustomer& left = waiting(300, leftInFront ? 302 : 300, 0);
        FRCustomer& right = waiting(320, leftInFront ? 300 : 302, 1);
        mWorld->SortDrawList();
        FRCustomer* front = leftInFront ? &left : &right;
        EXPECT_EQ(At(285, 301), &left) << "left alone";
        EXPECT_EQ(At(305, 301), front) << "both, nearer the left one's middle";
        EXPECT_EQ(At(318, 301), front) << "both, nearer the right one's middle";
        EXPECT_EQ(At(335, 301), &right) << "right alone";
        mWorld->RemoveCustomers(true);
    }
}

TEST_F(InputTest, DoghouseNeverPicksTheStorePetBeforeWeekTen) {
    ShopWorld& w = *mWorld;
    Put(w.mScenery[kSceneryDoghouse], 400, 400);
    w.mProgress.At(ProgressRecord::kWeek) = 9;
    w.mScenery[kSceneryDoghouse].ShowAura(true);
    EXPECT_NE(At(400, 400), &w.mStorePet);
    EXPECT_FALSE(w.mScenery[kSceneryDoghouse].GetAura()->IsVisible()) << "its aura is switched off";
}

TEST_F(InputTest, CursorFollowsWhatIsUnderTheMouse) {
    ShopWorld& w = *mWorld;
    Put(Fish(PetColour::kRed), 100, 100);
    Put(w.mTools[kToolSlotFishFood], 300, 100);
    struct Case {
        const char* what;
        int x;
        bool down, dragging, dayOver;
        CursorState cursor;
    };
    using enum CursorState;
    const Case cases[] = {
        {"nothing under the mouse", 500, false, false, false, kArrow},
        {"a pet", 100, false, false, false, kClick},
        {"a pet, button down", 100, true, false, false, kClickDown},
        {"a supply to carry", 300, false, false, false, kOpenHand},
        {"a supply, button down", 300, true, false, false, kGrab},
        {"dragging over nothing", 500, false, true, false, kGrab},
        {"the day is over", 100, false, false, true, kArrow},
    };
    for (const Case& c : cases) {
        w.mDragged = c.dragging ? &w.mTools[kToolSlotFishFood] : nullptr;
        w.mShiftTimeLeft = c.dayOver ? 0.0f : 300.0f;
        w.mMouseDown = c.down;
        Move(c.x, 100);
        EXPECT_EQ(w.UpdateCursor(), c.cursor) << c.what;
        EXPECT_EQ(w.mCursorState, c.cursor) << c.what;
    }
}

TEST_F(InputTest, ClicksQueueKeeperTasksAtMostFivePerTarget) {
    ShopWorld& w = *mWorld;
    Put(Fish(PetColour::kBlue), 150, 120);
    for (int i = 0; i < 7; ++i)
        Click(150, 120);
    const std::vector<Waypoint> tasks = SelectTargetWaypoints(w.mKeeper.GetPath());
    ASSERT_EQ(tasks.size(), 5u) << "the fifth task is taken, the sixth refused";
    EXPECT_EQ(tasks[0].mTarget, &Fish(PetColour::kBlue));
    EXPECT_EQ(tasks[0].mX, 150);
    EXPECT_EQ(tasks[0].mY, 120);
    EXPECT_EQ(w.mFocusActor, &Fish(PetColour::kBlue));

    // A right click stops the keeper, but not during a tutorial.
    w.KeeperStop();
    EXPECT_TRUE(w.mKeeper.GetPath().empty());

    // Nothing is clicked while the play is halted.
    w.mPlayState = kPlayHalted;
    EXPECT_FALSE(w.ClickObject(TPoint(150, 120), DrawParams(), 1, -1));
    EXPECT_TRUE(w.mKeeper.GetPath().empty());
}

// A click acts by what it lands on: the keeper goes to a pet or the counter, a supply is
// dragged, the mop taken up; the bare floor answers nothing.
TEST_F(InputTest, AClickActsByWhatItLandsOn) {
    ShopWorld& w = *mWorld;
    Put(Fish(PetColour::kBlue), 100, 120);
    Put(w.mScenery[kSceneryCounter], 200, 120);
    Put(w.mTools[kToolSlotFishFood], 300, 120);
    Put(w.mMop, 400, 120);
    w.mProgress.At(ProgressRecord::kWeek) = 10;  // the mop's first week
    struct Case {
        const char* what;
        int x;
        bool answered;
        const FRActor* walkedTo;
        const FRActor* dragged;
        bool mopInHand;
    };
    const Case cases[] = {
        {"a pet", 100, true, &Fish(PetColour::kBlue), nullptr, false},
        {"the counter", 200, true, &w.mScenery[kSceneryCounter], nullptr, false},
        {"a supply", 300, true, nullptr, &w.mTools[kToolSlotFishFood], false},
        {"the mop", 400, true, nullptr, nullptr, true},
        {"the bare floor", 600, false, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        w.mKeeper.ClearPath();
        w.mDragged = nullptr;
        w.mMopInHand = false;
        EXPECT_EQ(w.ClickObject(TPoint(c.x, 120), DrawParams(), 1, -1), c.answered) << c.what;
        const std::vector<Waypoint> tasks = SelectTargetWaypoints(w.mKeeper.GetPath());
        EXPECT_EQ(tasks.empty() ? nullptr : tasks[0].mTarget, c.walkedTo) << c.what;
        EXPECT_EQ(w.mDragged, c.dragged) << c.what;
        EXPECT_EQ(w.mMopInHand, c.mopInHand) << c.what;
    }
}

TEST_F(InputTest, TutorialClicksAreFilteredByTarget) {
    ShopWorld& w = *mWorld;
    w.mPlayState = kPlayTutorial;
    Put(Fish(PetColour::kYellow), 100, 100);  // yellow
    Put(Fish(PetColour::kGreen), 200, 100);  // green
    w.mTargetModifier = "anyfish";
    w.mTutorialTarget = &w.mCages[kCageSlotFishTank];
    w.mPointerShown = w.mWaitForClick = true;
    EXPECT_FALSE(w.ClickObject(TPoint(100, 100), DrawParams(), 1, -1)) << "a yellow fish is not any fish";
    EXPECT_TRUE(w.mPointerShown);
    EXPECT_TRUE(w.ClickObject(TPoint(200, 100), DrawParams(), 1, -1));
    EXPECT_FALSE(w.mPointerShown);
    EXPECT_EQ(w.mTutorialTarget, nullptr);
    EXPECT_EQ(w.mTargetModifier, "");
    EXPECT_EQ(SelectTargetWaypoints(w.mKeeper.GetPath()).size(), 1u) << "the click goes on to the keeper";

    // Without a target the click is used up by the tutorial.
    w.mKeeper.ClearPath();
    EXPECT_TRUE(w.ClickObject(TPoint(200, 100), DrawParams(), 1, -1));
    EXPECT_TRUE(w.mKeeper.GetPath().empty());
}

TEST_F(InputTest, ATutorialsLoosePetAndMopAreTakenUpAgainAfterAPlainClick) {
    ShopWorld& w = *mWorld;
    SetObstacles({});
    w.mPlayState = kPlayTutorial;
    // The loose red fish stands over a fish of the tank that also answers the mouse.
    FREscapedPet& pet = w.mEscapedPets[0];
    pet = FREscapedPet(&w.mFloor, &Fish(PetColour::kRed), 0, 1.0f, &w, 4, 4);
    Put(pet, 300, 300);
    Put(Fish(PetColour::kYellow), 300, 300);
    Put(w.mCages[kCageSlotFishTank], 600, 300);
    w.mTutorialTarget = w.mPointerTarget = &pet;
    w.mPointerShown = w.mWaitForInteract = true;
    Move(300, 300);
    EXPECT_EQ(w.mFocusActor, &pet) << "the target before the fish under it";

    // A click (press and release where it stands) catches it and sets it down again; the step
    // still names it and points at it, and the next press takes it up again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Click(300, 300);
        ASSERT_EQ(w.GetCurrentEscapedPet(), &pet) << "attempt " << attempt;
        w.PickAt(false);
        EXPECT_EQ(w.GetCurrentEscapedPet(), nullptr);
        EXPECT_EQ(w.mTutorialTarget, &pet);
        EXPECT_TRUE(w.mPointerShown);
        EXPECT_TRUE(w.mWaitForInteract);
        Put(pet, 300, 300);
    }
    // Dragged onto its tank, it is back and the step is done.
    Click(300, 300);
    Move(600, 300);
    w.PickAt(false);
    EXPECT_FALSE(pet.IsActive());
    EXPECT_FALSE(w.mWaitForInteract);
    EXPECT_EQ(w.mTutorialTarget, nullptr);

    // The mop: the press answers the wait for a click, the mop stays the target while the step
    // goes on to the mess, and let go of it is taken up again.
    w.mProgress.At(ProgressRecord::kWeek) = 10;  // the mop's first week
    Put(w.mMop, 100, 400);
    w.mTutorialTarget = w.mPointerTarget = &w.mMop;
    w.mPointerShown = w.mWaitForClick = true;
    Click(100, 400);
    EXPECT_TRUE(w.mMopInHand);
    EXPECT_FALSE(w.mWaitForClick);
    w.PickAt(false);
    EXPECT_FALSE(w.mMopInHand);
    FRMess mess(&w.mFloor, &w, 1.0f, 5, 5);
    w.mPointerTarget = &mess;  // pointat mess 0
    Click(100, 400);
    EXPECT_TRUE(w.mMopInHand) << "taken up again";
    EXPECT_TRUE(w.mPointerShown);
    w.PickAt(false);

    // A click that answers nothing leaves the pointer where it is; one the step waits for takes it.
    w.mTutorialTarget = nullptr;
    Click(500, 500);
    EXPECT_TRUE(w.mPointerShown) << "a click on the floor while the step waits for the mess";
    w.mWaitForClick = true;
    Click(500, 500);
    EXPECT_FALSE(w.mPointerShown);
    EXPECT_FALSE(w.mWaitForClick);
}

TEST_F(InputTest, TheKeepersArrivalClearsOnlyTheTutorialsOwnTarget) {
    ShopWorld& w = *mWorld;
    FRCustomer& customer = Customer(200, 200);
    WorldKeeperShopLink link(&w);
    w.mTutorialTarget = &w.mMop;
    w.mPointerTarget = &w.mCages[kCageSlotFishTank];
    w.mPointerShown = true;
    link.ClearTutorialTarget(customer);
    EXPECT_EQ(w.mTutorialTarget, &w.mMop) << "an errand of his own";
    EXPECT_TRUE(w.mPointerShown);
    for (FRActor* own : {static_cast<FRActor*>(&w.mCages[kCageSlotFishTank]), static_cast<FRActor*>(&w.mMop)}) {
        w.mTutorialTarget = &w.mMop;
        w.mPointerTarget = &w.mCages[kCageSlotFishTank];
        w.mPointerShown = true;
        link.ClearTutorialTarget(*own);
        EXPECT_EQ(w.mTutorialTarget, nullptr);
        EXPECT_FALSE(w.mPointerShown);
    }
}

TEST_F(InputTest, ADraggedSupplyFeedsOnlyOnItsCageAndTheTutorialDropTarget) {
    ShopWorld& w = *mWorld;
    Put(w.mTools[kToolSlotFishFood], 100, 100);
    Put(w.mCages[kCageSlotFishTank], 400, 300);
    Put(w.mCages[kCageSlotExoticFishTank], 600, 300);
    struct Case {
        const char* what;
        int x;
        bool pointerCleared, targetFed;
    };
    const Case cases[] = {
        {"dropped on the floor", 250, false, false},
        {"dropped on another tank than the target", 600, true, false},
        {"dropped on the target tank", 400, true, true},
    };
    for (const Case& c : cases) {
        w.mCages[kCageSlotFishTank].SetFood(0.5f);
        w.mCages[kCageSlotExoticFishTank].SetFood(0.5f);
        w.mPlayState = kPlayTutorial;
        w.mDropTarget = &w.mCages[kCageSlotFishTank];
        w.mTutorialTarget = nullptr;
        w.mPointerShown = true;
        w.mDragged = nullptr;
        Click(100, 100);
        ASSERT_EQ(w.GetDraggedObject(), &w.mTools[kToolSlotFishFood]) << c.what;
        EXPECT_TRUE(w.IsPlayerBusy()) << c.what;
        EXPECT_EQ(w.mTools[kToolSlotFishFood].GetSprite()->mParams.mAlpha, 0.25f) << c.what;
        EXPECT_EQ(w.UpdateCursor(), CursorState::kGrab) << c.what;
        Move(c.x, 300);
        w.PickAt(false);
        EXPECT_EQ(w.GetDraggedObject(), nullptr) << c.what;
        EXPECT_FALSE(w.IsPlayerBusy()) << c.what;
        EXPECT_EQ(w.mTools[kToolSlotFishFood].GetSprite()->mParams.mAlpha, 1.0f) << c.what;
        EXPECT_EQ(!w.mPointerShown, c.pointerCleared) << c.what;
        EXPECT_EQ(w.mDropTarget == nullptr, c.pointerCleared) << c.what;
        EXPECT_EQ(w.mCages[kCageSlotFishTank].GetFood(), c.targetFed ? 1000.0f : 500.0f) << c.what;
        EXPECT_EQ(w.mCages[kCageSlotExoticFishTank].GetFood(), 500.0f) << c.what << ": only the drop target is fed";
    }
}

TEST_F(InputTest, OnlySupplyStacksAreDraggedAndTheMopIsCarried) {
    ShopWorld& w = *mWorld;
    w.BeginDrag(&w.mMop);
    EXPECT_EQ(w.GetDraggedObject(), nullptr) << "the mop shares the kind string but is not dragged";
    w.BeginDrag(&Fish(PetColour::kRed));
    EXPECT_EQ(w.GetDraggedObject(), nullptr);
    w.BeginDrag(&w.mTools[kToolSlotFishFood]);
    w.BeginDrag(&w.mTools[kToolSlotVacuumPump]);
    EXPECT_EQ(w.GetDraggedObject(), &w.mTools[kToolSlotFishFood]) << "one drag at a time";
    w.PickAt(false);

    w.mProgress.At(ProgressRecord::kWeek) = 10;
    Put(w.mMop, 52, 365);
    Click(52, 365);
    EXPECT_TRUE(w.mMopInHand);
    EXPECT_TRUE(w.mMop.IsInUse());
    EXPECT_TRUE(w.IsPlayerBusy());
    EXPECT_EQ(w.UpdateCursor(), CursorState::kGrab);
    w.PickAt(false);
    EXPECT_FALSE(w.mMopInHand);
    EXPECT_FALSE(w.IsPlayerBusy());

    // The mop scrubs with the lower third of its picture, centred on the pointer.
    const TRect scrub = MopScrubRect(TRect(0, 0, 60, 90), TVec2(100, 200));
    EXPECT_EQ(scrub.left, 70);
    EXPECT_EQ(scrub.right, 130);
    EXPECT_EQ(scrub.top, 215);
    EXPECT_EQ(scrub.bottom, 245);

    w.mCleanBot = FRCleanBot(&w.mFloor, &w, 3.0f);
    w.ToggleCleanBot();
    EXPECT_TRUE(w.mCleanBot.IsOn());
    w.ToggleCleanBot();
    EXPECT_FALSE(w.mCleanBot.IsOn());
}

class KeeperOpsTest : public InputTest {};

TEST_F(KeeperOpsTest, BowlsSwapWithTheStations) {
    ShopWorld& w = *mWorld;
    FRShopKeeper& keeper = w.GetShopKeeper();
    for (FRBowl& bowl : w.mBowls)
        bowl = FRBowl(&w);
    FRBowl &held = w.mBowls[0], &onStation = w.mBowls[1];

    // The keeper's bowl goes onto the gravel station and the station's bowl to the keeper.
    keeper.PickUp(&held, false);
    held.SetPlace(BowlPlace::kCarried);
    mLink.stationItem[FillStation::kGravel] = &onStation;
    w.KeeperTakeFromStation(FillStation::kGravel);
    EXPECT_EQ(keeper.GetFirstHeldItem(), &onStation);
    EXPECT_EQ(onStation.GetPlace(), BowlPlace::kCarried);
    EXPECT_EQ(mLink.stationItem[FillStation::kGravel], &held);
    EXPECT_EQ(held.GetPlace(), BowlPlace::kGravelStation);

    // Nothing while the station fills.
    mLink.stationFilling[FillStation::kWater] = true;
    w.KeeperTakeFromStation(FillStation::kWater);
    EXPECT_EQ(keeper.GetFirstHeldItem(), &onStation);

    // Taking the station's bowl with empty hands leaves the station empty.
    mLink.stationFilling[FillStation::kWater] = false;
    w.KeeperPutDownItem();
    EXPECT_EQ(keeper.GetFirstHeldItem(), nullptr);
    EXPECT_EQ(onStation.GetPlace(), BowlPlace::kLoose);
    mLink.stationItem[FillStation::kWater] = &w.mBowls[2];
    w.KeeperTakeFromStation(FillStation::kWater);
    EXPECT_EQ(keeper.GetFirstHeldItem(), &w.mBowls[2]);
    EXPECT_EQ(mLink.stationItem[FillStation::kWater], nullptr);
}

TEST_F(KeeperOpsTest, DayResetEmptiesTheHandsWhateverTheStock) {
    ShopWorld& w = *mWorld;
    FRShopKeeper& keeper = w.GetShopKeeper();
    w.mAccessories[Index(AccessoryType::kBone)] = FRPetAccessory(&w);
    struct Case {
        const char* what;
        int stock;
        bool accessory;
        int stockAfter;
    };
    const Case cases[] = {
        {"two fish of a kind taken from 20", 18, false, 20},
        {"two fish of a full stock", 20, false, 20},
        {"a fish and an accessory", 4, true, 5},
    };
    for (const Case& c : cases) {
        FRSalePet& stock = Fish(PetColour::kRed);
        stock.SetCount(c.stock);
        FRSalePet first(PetSpecies::kFish, PetColour::kRed, &w), second(PetSpecies::kFish, PetColour::kRed, &w);
        ASSERT_TRUE(keeper.PickUp(&first, false));
        ASSERT_TRUE(keeper.PickUp(
            c.accessory ? static_cast<FRActor*>(&w.mAccessories[Index(AccessoryType::kBone)]) : &second, false));
        // The fake's stock rule counts on the record in the hand; the hands' fish stand for it.
        first.SetCount(c.stock);
        second.SetCount(c.stock);
        mLink.accessoryStock.clear();
        w.ReturnHeldItemsToStock();
        EXPECT_EQ(keeper.GetFirstHeldItem(), nullptr) << c.what;
        EXPECT_EQ(keeper.GetSecondHeldItem(), nullptr) << c.what;
        EXPECT_EQ(first.GetCount() + (c.accessory ? 0 : second.GetCount() - c.stock), c.stockAfter) << c.what;
        EXPECT_EQ(mLink.accessoryStock[&w.mAccessories[Index(AccessoryType::kBone)]], c.accessory ? 1 : 0) << c.what;
    }

    // A fish in a carried bowl goes back too and the bowl is put down.
    FRBowl& bowl = w.mBowls[0];
    bowl = FRBowl(&w);
    FRSalePet inBowl(PetSpecies::kFish, PetColour::kGreen, &w);
    inBowl.SetCount(3);
    keeper.PickUp(&bowl, false);
    bowl.SetPlace(BowlPlace::kCarried);
    mLink.bowls[&bowl].pet = &inBowl;
    w.ReturnHeldItemsToStock();
    EXPECT_EQ(inBowl.GetCount(), 4);
    EXPECT_EQ(mLink.bowls[&bowl].pet, nullptr);
    EXPECT_EQ(bowl.GetPlace(), BowlPlace::kLoose);
    EXPECT_EQ(keeper.GetFirstHeldItem(), nullptr);
}

TEST_F(InputTest, EscapedPetsAreCarriedAndSetDownWhereReleased) {
    ShopWorld& w = *mWorld;
    SetObstacles({});
    FREscapedPet& pet = w.mEscapedPets[2];
    pet = FREscapedPet(&w.mFloor, &w.mSalePets[0], 2, 1.0f, &w, 4, 4);
    Put(pet, 300, 300);
    Move(300, 300);
    EXPECT_EQ(w.UpdateCursor(), CursorState::kOpenHand) << "an escaped pet can be carried";
    Click(300, 300);
    EXPECT_EQ(w.GetCurrentEscapedPet(), &pet);
    EXPECT_TRUE(w.mEscapedPets[2].IsCarried());
    EXPECT_TRUE(w.IsPlayerBusy());
    EXPECT_EQ(w.UpdateCursor(), CursorState::kGrab);

    // Released away from its cage it is set down on the floor cell nearest the pointer.
    const CellPos target{12, 9};
    const TVec2 point = w.mFloor.CellAt(target.x, target.y).mPoint;
    Move(int(point.x), int(point.y));
    w.PickAt(false);
    EXPECT_EQ(w.GetCurrentEscapedPet(), nullptr);
    EXPECT_FALSE(w.mEscapedPets[2].IsCarried());
    EXPECT_EQ(pet.GetPositionCell(), target);
}

TEST_F(InputTest, TheFocusStaysOnAPickedActorUnderTheMouse) {
    ShopWorld& w = *mWorld;
    Put(w.mTools[kToolSlotFishFood], 200, 200);
    Put(Fish(PetColour::kRed), 222,
        200);  // a fish is drawn at 40 %: it covers the supply's right edge, and is picked first
    Move(190, 200);
    ASSERT_EQ(w.mFocusActor, &w.mTools[kToolSlotFishFood]);
    Move(216, 200);
    EXPECT_EQ(w.mFocusActor, &w.mTools[kToolSlotFishFood])
        << "the hovered supply keeps the focus while the mouse is on it";
    Move(226, 200);
    EXPECT_EQ(w.mFocusActor, &Fish(PetColour::kRed));

    // A cage (and a customer, and the counter) is picked afresh on every move.
    Carry(PetColour::kYellow);
    Put(w.mCages[kCageSlotFishTank], 400, 200);
    Put(Fish(PetColour::kYellow), 415, 200);
    Move(390, 200);
    ASSERT_EQ(w.mFocusActor, &w.mCages[kCageSlotFishTank]);
    Move(410, 200);
    EXPECT_EQ(w.mFocusActor, &Fish(PetColour::kYellow));
}

// The stacks stand where the committed layout puts them, in their committed pictures, in front
// of the pegboard: none may hide an accessory's hook, or the mouse finds the stack there and a
// customer who insists on that accessory cannot be served.
TEST_F(InputTest, EveryAccessoryOnThePegboardIsPickedAmongTheCommittedStacks) {
    ShopWorld& w = *mWorld;
    for (const char* name : {"food/fishfood.png", "images/vacuumpump.png", "food/birdfood.png", "images/newspaper.png",
                             "food/smallfeed.png", "food/dogfood.png", "food/catfood.png", "images/shavings.png",
                             "images/kittylitter.png", "accessories/accessory_stand.png", "accessories/bone.png",
                             "accessories/diver.png", "accessories/hamster_wheel.png", "accessories/collar_red.png",
                             "accessories/collar_black.png", "accessories/collar_blue.png"}) {
        CopyAsset(name);
        const std::string stem = std::string(name).substr(0, std::string(name).size() - 4);
        w.mAssets.AddAsset(stem.c_str(), TTexture::Get(name));
    }
    // Drawn at the size the shop shows each: the newspaper at half, the shavings and the litter
    // at 0.6, the others whole.
    for (int kind = 0; kind <= kSupplyKittyLitter; ++kind) {
        auto* stack = static_cast<FRTool*>(w.GetSupplyByKind(kind));
        *stack = FRTool(kind, &w);
        stack->CenterOnSprite();
        const float scale = kind == kSupplyNewspaper                                  ? 0.5f
                            : (kind == kSupplyShavings || kind == kSupplyKittyLitter) ? 0.6f
                                                                                      : 1.0f;
        if (scale != 1.0f && stack->GetSprite())
            stack->GetSprite()->mParams.mTransform.Scale(scale);
        w.mProgress.Supply(kind) = 1;
    }
    w.mAccessoryStand = FRAccessoryStand(&w);
    for (AccessoryType type : kAccessoryTypes) {
        w.mAccessories[Index(type)] = FRPetAccessory(&w, type);
        w.mAccessoryStand.SetAccessory(Number(type), &w.mAccessories[Index(type)]);
        w.mProgress.Supply(AccessoryItemKind(type)) = 5;
    }
    w.mProgress.Upgrade(kUpgradePegboard) = 1;
    w.LoadShopLayout("assets/layouts/shop01.lay");
    w.PlaceFixedFittings();
    w.mAccessoryStand.PlaceAccessories();

    // Wherever an accessory's own picture answers the mouse, the mouse finds an accessory: that one,
    // or a neighbour hanging over its edge.
    for (AccessoryType type : kAccessoryTypes) {
        FRPetAccessory& accessory = w.mAccessories[Index(type)];
        ASSERT_TRUE(accessory.GetTexture()) << Number(type);
        const TRect bounds = accessory.GetSprite()->GetBounds(DrawParams(), -1);
        int own = 0, mine = 0, hidden = 0;
        std::string by;
        for (int y = bounds.top; y < bounds.bottom; ++y)
            for (int x = bounds.left; x < bounds.right; ++x) {
                if (!accessory.HitTest(TVec2(float(x), float(y)), DrawParams(), 1))
                    continue;
                ++own;
                FRActor* found = At(x, y);
                mine += found == &accessory;
                if ((!found || found->GetKind() != ActorKind::Accessory) && ++hidden == 1)
                    by = found ? ActorKindName(found->GetKind()) : "nothing";
            }
        EXPECT_GT(mine, own / 2) << "accessory " << Number(type);
        EXPECT_EQ(hidden, 0) << "accessory " << Number(type) << ": " << hidden << " of " << own << " points find "
                             << by;
    }
}
