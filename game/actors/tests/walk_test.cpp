// Walkers on the committed floor: planned paths through the back row, the doors and the grid,
// and walks advanced tick by tick (turns, steps on messes, door rules, failed steps).
#include "game/actors/antagonist.h"
#include "game/actors/customer.h"
#include "game/actors/escaped_pet.h"
#include "game/actors/shop_keeper.h"
#include "game/actors/tests/world_fixture.h"

namespace {

// Spells a run of back-row cells in the form PathText gives: BackRow(1, 3) is "1,-1 2,-1 3,-1".
// Both ends are included, and from > to gives an empty text.
std::string BackRow(int from, int to) {
    std::string text;
    for (int x = from; x <= to; ++x) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(x);
        text += ",-1";
    }
    return text;
}

}  // namespace

class WalkTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        SetObstacles({});  // an open floor; the fixed flags stay
    }
    // Customers standing inside the shop, counted as visitors.
    void AddVisitors(int count) {
        // Each customer gets its own cell, (10, 12), (11, 12) and so on, because visitors cannot
        // share one. The world owns them, so tests that loop over cases have to remove them again.
        for (int i = 0; i < count; ++i) {
            FRCustomer* c = mWorld->AddCustomer(std::make_unique<FRCustomer>(&mWorld->mFloor, mWorld.get(), 2.0f));
            ASSERT_TRUE(c->PlaceOnCell(10 + i, 12));
        }
    }
    // Unlike those of AddVisitors, this customer is owned by the caller and not added to the
    // world's list. The floor cell keeps a raw pointer to its occupant, so loops that make one
    // visitor after another release the cell before the old one is destroyed.
    std::unique_ptr<FRCustomer> Visitor(int x, int y, float speed = 2.0f) {
        auto visitor = std::make_unique<FRCustomer>(&mWorld->mFloor, mWorld.get(), speed);
        EXPECT_TRUE(visitor->PlaceOnCell(x, y));
        return visitor;
    }
    void Ticks(FRTileActor& walker, int count) {
        for (int i = 0; i < count; ++i)
            walker.UpdateWalk();
    }
};

TEST_F(WalkTest, PlansJoinTheBackRowTheDoorsAndTheGrid) {
    struct Case {
        const char* what;
        CellPos start, goal;
        int visitors;
        bool shiftOver;
        const char* path;
    };
    // A newcomer starts at 0,-1, so its way in lists the back row from 1 to 16 and then 1,7, the
    // entrance. The way out is 1,8 and then 17,-1. The case table keeps bare pointers into two of
    // these strings, so they must outlive it unchanged.
    const std::string inside = BackRow(1, 16) + " 1,7";
    const std::string toExit = "1,8 17,-1";
    const std::string waiting = BackRow(1, 16);
    const Case cases[] = {
        {"back row to the right", {3, -1}, {6, -1}, 0, false, "4,-1 5,-1 6,-1"},
        {"back row never walks left", {6, -1}, {3, -1}, 0, false, ""},
        {"back-row cell 19 steps back to 18", {19, -1}, {19, -1}, 0, false, "18,-1"},
        {"a back-row walk stops at cell 19", {15, -1}, {25, -1}, 0, false, "16,-1 17,-1 18,-1 19,-1"},
        {"with 5 visitors inside a newcomer waits outside", {0, -1}, {4, 6}, 5, false, waiting.c_str()},
        {"floor to back row through the exit", {1, 7}, {19, -1}, 0, false, "1,8 17,-1 18,-1 19,-1"},
        {"out of the exit, a goal to the left adds nothing", {1, 7}, {5, -1}, 0, false, toExit.c_str()},
        {"diagonal on the floor", {7, 7}, {9, 9}, 0, false, "8,8 9,9"},
        {"goal clamped to the floor", {15, 14}, {40, 40}, 0, false, "16,15 17,16 18,16"},
    };
    // The last case shows the clamp: 40,40 becomes 18,16, the far corner of the floor. From 15,14
    // two diagonal steps reach 17,16, and one straight step covers the column left over.
    for (const Case& c : cases) {
        FRCustomer walker(&mWorld->mFloor, mWorld.get(), 2.0f);
        ASSERT_TRUE(walker.PlaceOnCell(c.start.x, c.start.y)) << c.what;
        AddVisitors(c.visitors);
        mWorld->mShiftTimeLeft = c.shiftOver ? 0 : 300;
        walker.WalkTo(c.goal.x, c.goal.y, false);
        EXPECT_EQ(PathText(walker), c.path) << c.what;
        walker.ReleaseCell();
        // RemoveCustomer shortens the list itself. Visitors kept from one case would count towards
        // the limit in the next and hold the cells AddVisitors wants.
        while (!mWorld->mCustomers.empty())
            mWorld->RemoveCustomer(mWorld->mCustomers.back().get());
    }

    // Into the shop: the back row, the entrance, then the grid to the goal.
    FRCustomer newcomer(&mWorld->mFloor, mWorld.get(), 2.0f);
    // Four inside leaves room for one more, so this plan goes on through the entrance, where five
    // made the walker wait. The test fixes how the path begins and ends, not the cells between
    // entrance and goal.
    AddVisitors(4);
    newcomer.WalkTo(4, 6, false);
    const std::string path = PathText(newcomer);
    EXPECT_EQ(path.substr(0, inside.size()), inside);
    EXPECT_EQ(path.substr(path.size() - 4), " 4,6");
}

TEST_F(WalkTest, QueuedWalksStartWhereTheLastOneEndsUnlessInFront) {
    FRShopKeeper keeper(&mWorld->mFloor, mWorld.get(), 9.0f, 7, 7);
    keeper.WalkTo(9, 9, false);
    // The action adds a second 9,9 without replacing the first, and the next walk is planned from
    // there, not from 7,7 where the keeper still stands. The walk put in front later leaves this
    // queue as it was, so 6,6 is followed by 8,8.
    keeper.AddWaypoint(kWaypointAction, 9, 9, &keeper, false);
    keeper.WalkTo(10, 10, false);
    EXPECT_EQ(PathText(keeper), "8,8 9,9 9,9 10,10");
    keeper.WalkTo(6, 6, true);  // from the walker's own cell, ahead of the rest
    EXPECT_EQ(PathText(keeper), "6,6 8,8 9,9 9,9 10,10");
    EXPECT_EQ(SelectTargetWaypoints(keeper.GetPath()).size(), 1u);
}

TEST_F(WalkTest, AfterTheShiftNobodyPlansThroughTheEntrance) {
    mWorld->mShiftTimeLeft = 0;
    FRCustomer late(&mWorld->mFloor, mWorld.get(), 2.0f, 3, 8);
    late.WalkTo(1, 7, false);
    EXPECT_EQ(PathText(late).find("1,7"), std::string::npos) << PathText(late);
    FRCustomer onEntrance(&mWorld->mFloor, mWorld.get(), 2.0f, 1, 7);
    onEntrance.WalkTo(19, -1, false);
    EXPECT_EQ(PathText(onEntrance), "1,8 17,-1 18,-1 19,-1") << "standing on the entrance it may still leave";
}

TEST_F(WalkTest, KeeperAndVisitorsKeepToTheirCells) {
    FRShopKeeper keeper(&mWorld->mFloor, mWorld.get(), 9.0f, 6, 6);
    EXPECT_TRUE(keeper.PlaceOnCell(6, 6));
    keeper.WalkTo(4, 4, false);  // a counter spot: customers only
    const std::string path = PathText(keeper);
    // size() - 3 is unsigned and would wrap on a shorter text, so the length is checked first.
    ASSERT_GE(path.size(), 3u);
    EXPECT_NE(path.substr(path.size() - 3), "4,4") << path;
    EXPECT_FALSE(keeper.GetWalker().mGrid->CellAt(4, 4).IsBlocked(kLayerVisitor));

    auto visitor = Visitor(8, 8);
    auto other = Visitor(9, 9);
    EXPECT_FALSE(visitor->GetWalker().BeginStep(9, 9, true)) << "visitors never share a cell";
    EXPECT_TRUE(keeper.PlaceOnCell(9, 9)) << "the keeper walks through visitors";
    EXPECT_FALSE(visitor->PlaceOnCell(4, 0)) << "behind the counter is the keeper's";
    EXPECT_TRUE(keeper.PlaceOnCell(4, 0));
    // Keeper and visitor are recorded in separate fields of a cell. That is why the keeper can
    // enter an occupied cell and leave it again without wiping the visitor's mark.
    EXPECT_EQ(mWorld->mFloor.CellAt(9, 9).mOccupant, other.get());
    EXPECT_FALSE(mWorld->mFloor.CellAt(9, 9).mKeeper) << "the keeper left its old cell";
}

TEST_F(WalkTest, StepsAreTimedTickByTick) {
    FRShopKeeper keeper(&mWorld->mFloor, mWorld.get(), 2.0f, 7, 7);
    ASSERT_TRUE(keeper.PlaceOnCell(7, 7));
    keeper.WalkTo(9, 9, false);
    const FloorWalker& w = keeper.GetWalker();
    const TVec2 start = mWorld->mFloor.CellAt(7, 7).mPoint;
    struct Case {
        int ticks;
        CellPos position, next;
        float x, y;
    };
    // Each diagonal step is 34 pixels long: 17 ticks at 2 pixels a tick.
    const Case cases[] = {
        {1, {7, 7}, {8, 8}, start.x, start.y},
        {9, {7, 7}, {8, 8}, start.x, start.y + 16},
        {18, {8, 8}, {9, 9}, start.x, start.y + 34},
        {35, {9, 9}, {9, 9}, start.x, start.y + 68},
    };
    // The ticks in the table count from the start, so the loop runs the difference. Tick 1 begins
    // the step without moving; after tick 9 the keeper has come 8 x 2 = 16 pixels; on tick 18 it
    // arrives and begins the next step at once, so mPosition and mNext both move on.
    int done = 0;
    for (const Case& c : cases) {
        Ticks(keeper, c.ticks - done);
        done = c.ticks;
        EXPECT_EQ(w.mPosition, c.position) << "tick " << c.ticks;
        EXPECT_EQ(w.mNext, c.next) << "tick " << c.ticks;
        EXPECT_NEAR(keeper.GetPosition().x, c.x, 0.01f) << "tick " << c.ticks;
        EXPECT_NEAR(keeper.GetPosition().y, c.y, 0.01f) << "tick " << c.ticks;
    }
    EXPECT_TRUE(keeper.IsStopped());
    EXPECT_FLOAT_EQ(keeper.GetDepth(), start.y + 68) << "a walker's depth is its sprite's y";

    // A mess underfoot makes the step three times as long.
    mWorld->mFloor.CellAt(10, 10).mMess = true;
    keeper.WalkTo(10, 10, false);
    Ticks(keeper, 1);
    // 17 ticks times 3. The step begins on the first tick, so after 51 ticks the keeper is still
    // at 9,9, and it arrives on the 52nd.
    EXPECT_FLOAT_EQ(w.mDuration, 51.0f);
    Ticks(keeper, 50);
    EXPECT_EQ(w.mPosition, (CellPos{9, 9}));
    Ticks(keeper, 1);
    EXPECT_EQ(w.mPosition, (CellPos{10, 10}));

    // A held walker finishes its step and then waits.
    keeper.WalkTo(11, 11, false);
    Ticks(keeper, 1);
    keeper.SetHeld(true);
    EXPECT_TRUE(keeper.IsStopped()) << "held counts as stopped even mid-step";
    // 40 more ticks finish a plain step of 17 but would not finish one of 51: stepping off a mess
    // costs nothing extra.
    Ticks(keeper, 40);
    EXPECT_EQ(w.mPosition, (CellPos{11, 11}));
    keeper.WalkTo(12, 12, false);
    Ticks(keeper, 5);
    EXPECT_EQ(w.mNext, (CellPos{11, 11}));
}

// The six facings form a ring, so the two counts add up to 6 unless both are 0. From kUp to
// kRightDown the clockwise way leads over kRightUp, 2 turns against 4. Walkers turn the shorter
// way, so these counts decide what the next test sees.
TEST(FacingTurns, AreCountedEachWayRoundAndWrapBetweenRightUpAndRightDown) {
    struct Case {
        Facing from, to;
        int clockwise, counter;
    };
    using enum Facing;
    const Case cases[] = {
        {kDown, kDown, 0, 0},          // already there
        {kRightUp, kRightDown, 1, 5},  // clockwise past the last facing
        {kRightDown, kRightUp, 5, 1},  // counter-clockwise past the first
        {kDown, kUp, 3, 3},            // opposite: as far either way
        {kLeftDown, kRightUp, 3, 3},   // opposite, across the wrap
        {kUp, kRightDown, 2, 4},       // the standing keeper's way back to the viewer
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TurnStepsClockwise(c.from, c.to), c.clockwise) << Number(c.from) << " to " << Number(c.to);
        EXPECT_EQ(TurnStepsCounterClockwise(c.from, c.to), c.counter) << Number(c.from) << " to " << Number(c.to);
    }
}

TEST_F(WalkTest, WalkersTurnOneFacingAtATimeBeforeTheyStep) {
    struct Case {
        const char* what;
        bool keeper;
        int ticksPerTurn;
    };
    const Case cases[] = {{"a customer idles 8 ticks per turn", false, 8}, {"the keeper 1 tick", true, 1}};
    for (const Case& c : cases) {
        std::unique_ptr<FRTileActor> walker;
        if (c.keeper)
            walker = std::make_unique<FRShopKeeper>(&mWorld->mFloor, mWorld.get(), 2.0f, 8, 8);
        else
            walker = std::make_unique<FRCustomer>(&mWorld->mFloor, mWorld.get(), 2.0f, 8, 8);
        ASSERT_TRUE(walker->PlaceOnCell(8, 8));
        ASSERT_EQ(walker->GetWalker().mFacing, Facing::kDown);
        walker->AddWaypoint(kWaypointMove, 7, 7, nullptr, false);  // straight up
        // The first turn comes on the first tick and the wait after it. The customer faces
        // kRightDown on tick 1, kRightUp on tick 9, and kUp together with the step on tick 17; the
        // keeper does the same on ticks 1, 2 and 3. With one tick per turn the next call runs no
        // tick at all.
        Ticks(*walker, 1);
        EXPECT_EQ(walker->GetWalker().mFacing, Facing::kRightDown)
            << c.what << ": a tie of 3 and 3 turns counter-clockwise";
        Ticks(*walker, c.ticksPerTurn - 1);
        EXPECT_EQ(walker->GetWalker().mFacing, Facing::kRightDown) << c.what;
        Ticks(*walker, 1);
        EXPECT_EQ(walker->GetWalker().mFacing, Facing::kRightUp) << c.what;
        EXPECT_EQ(walker->GetWalker().mNext, (CellPos{8, 8})) << c.what;
        Ticks(*walker, c.ticksPerTurn);
        EXPECT_EQ(walker->GetWalker().mFacing, Facing::kUp)
            << c.what << ": within one step it takes the new facing with the step";
        EXPECT_EQ(walker->GetWalker().mNext, (CellPos{7, 7})) << c.what;
        walker->ReleaseCell();
    }
}

TEST_F(WalkTest, TheDoorLetsVisitorsInOnlyWhileThereIsRoom) {
    struct Case {
        const char* what;
        int visitors;
        bool shiftOver;
        int door;
        bool enters;
    };
    const Case cases[] = {
        {"4 visitors inside", 4, false, 60, true}, {"5 visitors inside", 5, false, 60, false},
        {"after the shift", 0, true, 60, false},   {"door still closed", 0, false, 29, false},
        {"door just open", 0, false, 30, true},
    };
    for (const Case& c : cases) {
        AddVisitors(c.visitors);
        mWorld->mShiftTimeLeft = c.shiftOver ? 0 : 300;
        mWorld->mDoorCounter = c.door;
        // 16,-1 is the back-row cell from which planned paths go to the entrance. The waypoint is
        // added by hand, so the door rule is tested at the step itself and not in the planner.
        auto visitor = Visitor(16, -1);
        visitor->AddWaypoint(kWaypointMove, 1, 7, nullptr, false);
        visitor->UpdateWalk();
        EXPECT_EQ(visitor->GetWalker().mNext == kEntrance, c.enters) << c.what;
        if (!c.enters) {
            EXPECT_TRUE(visitor->GetPath().empty()) << c.what;
            EXPECT_FLOAT_EQ(visitor->GetWalker().mDuration, 10.0f) << c.what;
        }
        visitor->ReleaseCell();
        while (!mWorld->mCustomers.empty())
            mWorld->RemoveCustomer(mWorld->mCustomers.back().get());
    }

    // Leaving needs only the open door.
    for (int door : {0, 60}) {
        mWorld->mDoorCounter = door;
        auto leaving = Visitor(1, 8);
        // Already facing the way out, the walker needs no turn, so a single update is enough to
        // show whether the step begins.
        leaving->GetWalker().mFacing = Facing::kRightUp;
        leaving->AddWaypoint(kWaypointMove, 17, -1, nullptr, false);
        leaving->UpdateWalk();
        EXPECT_EQ(leaving->GetWalker().mNext == kExitOutside, door >= 30) << "door " << door;
        leaving->ReleaseCell();
    }
}

TEST_F(WalkTest, AFailedStepDropsThePathAndUsuallyIdles) {
    // Seeds whose first draw is or is not a multiple of ten.
    uint32_t idleSeed = 0, randomSeed = 0;
    // 0 stands for not found yet, so the search starts at 1. Each seed lands in one of the two
    // variables, a later one replacing an earlier, until both are filled.
    for (uint32_t seed = 1; !idleSeed || !randomSeed; ++seed) {
        const int first = tw::platform::RandGenerator(seed).Next();
        (first % 10 == 0 ? randomSeed : idleSeed) = seed;
    }
    auto blocker = Visitor(7, 7);
    for (uint32_t seed : {idleSeed, randomSeed}) {
        mWorld->SeedRandom(seed);
        auto walker = Visitor(6, 6);
        walker->AddWaypoint(kWaypointMove, 7, 7, nullptr, false);
        // This cell is free; it is dropped because the step before it failed.
        walker->AddWaypoint(kWaypointMove, 8, 8, nullptr, false);
        walker->UpdateWalk();
        EXPECT_TRUE(walker->GetPath().empty()) << "seed " << seed;
        const FloorWalker& w = walker->GetWalker();
        if (seed == idleSeed) {
            EXPECT_EQ(w.mNext, (CellPos{6, 6}));
            EXPECT_FLOAT_EQ(w.mDuration, 10.0f);
        } else {
            // The random step tries directions from rand() mod 6 on; (7, 7) is taken.
            tw::platform::RandGenerator reference(seed);
            // The first number went on the choice between idling and stepping; the second picks
            // the direction.
            reference.Next();
            const CellPos directions[6] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}, {1, 1}, {-1, -1}};
            int r = reference.Next() % 6;
            // Direction 4 leads from 6,6 to 7,7, where the blocker stands, so the next in the
            // table, 5, is taken and the walker goes to 5,5.
            if (r == 4)
                r = 5;
            EXPECT_EQ(w.mNext, (CellPos{6 + directions[r].x, 6 + directions[r].y})) << "seed " << seed;
        }
        walker->ReleaseCell();
    }
}

TEST_F(WalkTest, PlacingOffTheFloorIsRefused) {
    auto visitor = Visitor(6, 6);
    // The floor ends at column 18 and row 16, the back row at column 19. The four cells lie past
    // the side, past the end of the back row, in a column the back row alone has, and below the
    // last row.
    for (CellPos off : {CellPos{25, 3}, CellPos{20, -1}, CellPos{19, 0}, CellPos{3, 17}}) {
        EXPECT_FALSE(visitor->PlaceOnCell(off.x, off.y));
        EXPECT_FALSE(visitor->GetWalker().BeginStep(off.x, off.y, false));
    }
    EXPECT_EQ(visitor->GetWalker().mNext, (CellPos{6, 6}));
    EXPECT_EQ(mWorld->mFloor.CellAt(6, 6).mOccupant, visitor.get()) << "it keeps its cell";
    EXPECT_EQ(CountLogged("FRTileActor::PlaceOnCell: cell (25, 3) is off the floor"), 1);
    EXPECT_EQ(CountLogged("FloorGrid::CellAt"), 0) << "no stray address reached the grid";

    FRTileActor unplaced;  // made without a floor
    EXPECT_FALSE(unplaced.PlaceOnCell(6, 7));
    EXPECT_EQ(CountLogged("FRTileActor::PlaceOnCell: the actor has no floor"), 1);
}

TEST_F(WalkTest, AWalkerWithoutSpeedArrivesAtOnceAndLeavesNoMark) {
    // With a speed of 0 a step's time cannot be had by dividing length by speed, so the walker has
    // to arrive at once. The cells it passes, 7,7 and 8,8, must still be given up on the way,
    // which the scan below checks.
    auto visitor = Visitor(6, 6, 0.0f);
    visitor->WalkTo(9, 9, false);
    Ticks(*visitor, 40);  // turns take their time, steps none
    EXPECT_EQ(visitor->GetWalker().mPosition, (CellPos{9, 9}));
    EXPECT_TRUE(visitor->IsStopped());
    int marked = 0;
    for (int y = -1; y < 20; ++y)
        for (int x = -1; x < 30; ++x)
            if (FloorGrid::IsOnGrid(x, y))
                marked += mWorld->mFloor.CellAt(x, y).mOccupant == visitor.get();
    EXPECT_EQ(marked, 1) << "only the cell it stands on";
    EXPECT_EQ(mWorld->mFloor.CellAt(9, 9).mOccupant, visitor.get());
}

TEST_F(WalkTest, AWorldMemberAssignedFromATemporaryOwnsItsWalker) {
    mWorld->mAntagonist = FRAntagonist(&mWorld->mFloor, mWorld.get(), 2.0f);
    {
        FRAntagonist temporary(&mWorld->mFloor, mWorld.get(), 2.0f, 5, 5);
        ASSERT_TRUE(temporary.PlaceOnCell(5, 5));
        mWorld->mAntagonist = temporary;
    }
    FRAntagonist& member = mWorld->mAntagonist;
    // mOwner is a raw pointer back to the actor. Copied as it stands it would name the temporary,
    // which is gone by now; the same goes for the occupant mark on 5,5. Assignment has to point
    // both at the member.
    EXPECT_EQ(member.GetWalker().mOwner, &member);
    EXPECT_EQ(mWorld->mFloor.CellAt(5, 5).mOccupant, &member);
    member.WalkTo(6, 6, false);
    // The mark moves when the step begins, not when it ends: after this one tick the walker
    // already holds 6,6 and has given up 5,5.
    Ticks(member, 1);
    EXPECT_EQ(mWorld->mFloor.CellAt(6, 6).mOccupant, &member);
    EXPECT_EQ(mWorld->mFloor.CellAt(5, 5).mOccupant, nullptr) << "its old mark was its own to clear";

    FRAntagonist copy(member);  // built in place
    EXPECT_EQ(copy.GetWalker().mOwner, &copy);
    copy.ReleaseCell();
}

TEST_F(WalkTest, RemovingACustomerDropsEveryReferenceToIt) {
    FRCustomer* customer = mWorld->AddCustomer(std::make_unique<FRCustomer>(&mWorld->mFloor, mWorld.get(), 2.0f));
    ASSERT_TRUE(customer->PlaceOnCell(6, 6));
    mWorld->mKeeper = FRShopKeeper(&mWorld->mFloor, mWorld.get(), 9.0f, 3, 2);
    mWorld->mKeeper.AddWaypoint(kWaypointAction, 6, 6, customer, false);
    mWorld->mKeeper.AddWaypoint(kWaypointAction, 6, 6, customer, false);
    for (FRActor** member : {&mWorld->mTutorialTarget, &mWorld->mDropTarget, &mWorld->mPointerTarget,
                             &mWorld->mCompletionObject, &mWorld->mFocusActor, &mWorld->mDragged, &mWorld->mHoverPick})
        *member = customer;
    mWorld->mFloorActors.push_back(customer);

    // The world owns the customer, so the pointer must not be followed after this call. A raw
    // pointer left anywhere in the world would dangle, which is why the checks go through them one
    // by one.
    mWorld->RemoveCustomer(customer);
    for (FRActor* member : {mWorld->mTutorialTarget, mWorld->mDropTarget, mWorld->mPointerTarget,
                            mWorld->mCompletionObject, mWorld->mFocusActor, mWorld->mDragged, mWorld->mHoverPick})
        EXPECT_EQ(member, nullptr);
    EXPECT_TRUE(mWorld->mDrawList.empty());
    EXPECT_TRUE(mWorld->mFloorActors.empty());
    EXPECT_TRUE(mWorld->mCustomers.empty());
    ASSERT_EQ(mWorld->mKeeper.GetPath().size(), 2u) << "the keeper's tasks stay, without their target";
    EXPECT_EQ(mWorld->mKeeper.GetPath()[0].mTarget, nullptr);
    EXPECT_EQ(mWorld->mFloor.CellAt(6, 6).mOccupant, nullptr);

    // A mess leaves its mark in the cell's mMess, the flag that slows steps, so a mess removed
    // without clearing it would go on slowing walkers.
    FRMess* mess = mWorld->AddMess(std::make_unique<FRMess>(&mWorld->mFloor, mWorld.get(), 1.0f, 8, 8));
    ASSERT_TRUE(mess->PlaceOnCell(8, 8));
    EXPECT_TRUE(mWorld->mFloor.CellAt(8, 8).mMess);
    mWorld->mFocusActor = mess;
    mWorld->RemoveMess(mess);
    EXPECT_EQ(mWorld->mFocusActor, nullptr);
    EXPECT_FALSE(mWorld->mFloor.CellAt(8, 8).mMess);
    EXPECT_TRUE(mWorld->mFloorActors.empty());
}

TEST_F(WalkTest, VisitorsCountUnlessOutsideOrInTheDoorway) {
    struct Case {
        CellPos cell;
        bool counted;
    };
    // 1,7 and 1,8 are the entrance and the exit cell, and 2,7 beside them already counts. The back
    // row, y = -1, is outside.
    const Case cases[] = {{{6, 6}, true}, {{3, -1}, false}, {{1, 7}, false}, {{1, 8}, false}, {{2, 7}, true}};
    for (const Case& c : cases) {
        FRCustomer* customer = mWorld->AddCustomer(std::make_unique<FRCustomer>(&mWorld->mFloor, mWorld.get(), 2.0f));
        ASSERT_TRUE(customer->PlaceOnCell(c.cell.x, c.cell.y));
        EXPECT_EQ(mWorld->CountVisitors(), c.counted ? 1 : 0) << c.cell.x << "," << c.cell.y;
        mWorld->RemoveCustomer(customer);
    }
    mWorld->mAntagonist = FRAntagonist(&mWorld->mFloor, mWorld.get(), 2.0f, 4, 7);
    EXPECT_EQ(mWorld->CountVisitors(), 0) << "not present";
    mWorld->mAntagonistPresent = true;
    EXPECT_EQ(mWorld->CountVisitors(), 1);
    mWorld->mCelebrity = FRCelebrity(&mWorld->mFloor, mWorld.get(), 2.0f);
    mWorld->mCelebrityPresent = true;
    EXPECT_EQ(mWorld->CountVisitors(), 1) << "the celebrity still waits in the back row";
}

namespace {
// A walker that records where it arrived to act.
class Recorder : public FRCustomer {
public:
    using FRCustomer::FRCustomer;
    // Does not call FRCustomer's own OnArrive, so arriving here records the call and starts
    // nothing else.
    void OnArrive(FRActor* target, int x, int y) override { arrivals.push_back({target, {x, y}}); }
    std::vector<std::pair<FRActor*, CellPos>> arrivals;
};
}  // namespace

TEST_F(WalkTest, ActionWaypointsCallTheWalkerOnArrival) {
    Recorder walker(&mWorld->mFloor, mWorld.get(), 2.0f, 7, 7);
    ASSERT_TRUE(walker.PlaceOnCell(7, 7));
    FRActor target;
    walker.WalkTo(8, 8, false);
    walker.AddWaypoint(kWaypointAction, 8, 8, &target, false);
    walker.WalkTo(9, 9, false);
    // One tick to begin and 17 to walk. The action is handled on the arrival tick, and its idle
    // holds back the step to 9,9, which begins 10 ticks later, on tick 28.
    Ticks(walker, 18);
    ASSERT_EQ(walker.arrivals.size(), 1u) << "on the tick the step ends";
    EXPECT_EQ(walker.arrivals[0].first, &target);
    EXPECT_EQ(walker.arrivals[0].second, (CellPos{8, 8}));
    EXPECT_FLOAT_EQ(walker.GetWalker().mDuration, 10.0f) << "then it idles 10 ticks";
    Ticks(walker, 10);
    EXPECT_EQ(walker.GetWalker().mNext, (CellPos{9, 9}));
    walker.ReleaseCell();
}
