// The floor grid: cell addressing and points, step and blocking rules, marks, the obstacle
// layout reader, stamping, free-cell searches and the counter choice.
#include "game/actors/floor_grid.h"
#include "engine/core/path_map.h"
#include "game/actors/tests/world_fixture.h"

#include <filesystem>

namespace {

// Checks the floor by addressing cells, setting marks on them and asking the grid's rules and
// searches about the result. Marks and counter counts live in the world's grid and add up within a
// test, so many steps start with ClearMarks or use a fresh cell or grid. Points are compared as
// text with two decimals, which hides float rounding and makes a failed row readable. Logged lines
// are counted as well, since stray addresses and faulty layouts are answered with a fallback value
// and a message.
std::string Text(const TVec2& v) {
    char text[64];
    snprintf(text, sizeof text, "%.2f,%.2f", v.x, v.y);
    return text;
}

// Walks the 19 by 17 floor, 323 cells. The back row at y -1 is not included, so obstacles there
// must be asked for cell by cell.
int CountObstacles(const FloorGrid& grid) {
    int count = 0;
    for (int x = 0; x < kFloorWidth; ++x)
        for (int y = 0; y < kFloorHeight; ++y)
            count += grid.CellAt(x, y).mObstacle;
    return count;
}

}  // namespace

using FloorGridTest = WorldTest;

// A step in x moves a point by -50, +17 and a step in y by +50, +17. Cell (18, 16) is therefore
// 653.50 - 900 + 800 = 553.50 across and 190.27 + 306 + 272 = 768.27 down.
TEST_F(FloorGridTest, CellsHaveTheirScreenPoints) {
    struct Case {
        int x, y;
        const char* point;
    };
    // Without its nudge, counter spot (3, 4) would lie at 703.50, 309.27; the table expects it 19
    // to the right and 6.46 higher. The nudge grows along the counter, so the spots stand 38 apart
    // across instead of 50.
    const Case cases[] = {
        {0, 0, "653.50,190.27"},                                 // top corner of the floor
        {18, 0, "-246.50,496.27"},                               // x runs down to the left
        {0, 16, "1453.50,462.27"},                               // y runs down to the right
        {18, 16, "553.50,768.27"},                               // last floor cell
        {5, -1, "409.00,96.00"},                                 // back-row cell 5
        {16, -1, "959.00,283.00"},                               // door outside
        {17, -1, "1059.00,317.00"},                              // exit outside: two steps on from 16
        {18, -1, "1009.00,300.00"}, {19, -1, "1059.00,283.00"},  // the second start, beside the door
        {3, 4, "722.50,302.81"},                                 // counter spots are nudged
        {4, 4, "684.50,315.73"},    {5, 4, "646.50,328.65"},    {6, 4, "608.50,341.57"},
    };
    const FloorGrid& grid = mWorld->mFloor;
    for (const Case& c : cases)
        EXPECT_EQ(Text(grid.CellAt(c.x, c.y).mPoint), c.point) << c.x << "," << c.y;
}

// A stray address gets a harmless cell instead of real storage, so a caller's write is lost rather
// than landing on the floor.
TEST_F(FloorGridTest, CellsOffTheGridAreAScratchCellAndLogged) {
    FloorGrid& grid = mWorld->mFloor;
    const int before = CountObstacles(grid);
    // Each position is just past an edge: the back row ends at x 19, the floor at x 18 and y 16,
    // and negative x exists in neither.
    for (CellPos off : {CellPos{20, -1}, CellPos{19, 0}, CellPos{0, 17}, CellPos{-1, 3}, CellPos{-1, -1}}) {
        FloorCell& cell = grid.CellAt(off.x, off.y);
        // The write goes through the first reference; the second lookup must hand out a cleared
        // cell, so no mark travels from one stray use to the next.
        cell.mObstacle = true;
        EXPECT_FALSE(grid.CellAt(off.x, off.y).mObstacle) << "the scratch cell is blank each time";
    }
    EXPECT_EQ(CountLogged("FloorGrid::CellAt: cell (20, -1) is off the floor"), 2) << "once for each stray use";
    EXPECT_EQ(CountObstacles(grid), before) << "no floor cell was written through a stray address";
    // The last real back-row cell, right beside (20, -1), would show a write that slipped by one.
    // CountObstacles cannot see it.
    EXPECT_FALSE(grid.CellAt(19, -1).mObstacle);
}

// Two rules are at work: cells at most one apart in both x and y are neighbours, and fixed door
// pairs join the back row to the floor. (1, 7) pairs with 16 and 18, and (1, 8) with 17, each in
// both directions.
TEST_F(FloorGridTest, StepsGoToNeighboursOrThroughTheDoors) {
    struct Case {
        int fx, fy, tx, ty;
        bool allowed;
    };
    const Case cases[] = {
        {1, 7, 16, -1, true}, {16, -1, 1, 7, true},  {1, 7, 18, -1, true},
        {18, -1, 1, 7, true}, {1, 7, 17, -1, false},  // the entrance does not lead to the exit outside
        {1, 8, 17, -1, true}, {17, -1, 1, 8, true},  {1, 8, 16, -1, false},
        {3, 3, 4, 4, true},   {3, 3, 2, 2, true},    {3, 3, 3, 3, true},  // a cell neighbours itself
        {3, 3, 4, 2, true},  // the grid test itself allows any cell a step away
        {3, 3, 5, 3, false},  {3, 3, 3, 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mWorld->mFloor.IsStepAllowed(c.fx, c.fy, c.tx, c.ty), c.allowed)
            << c.fx << "," << c.fy << " -> " << c.tx << "," << c.ty;
}

// The rule is not symmetrical and depends on who asks: a B mark stops the keeper but not a
// visitor, and an A mark does the opposite.
TEST_F(FloorGridTest, LayersBlockEachOtherByTheirMasks) {
    // Serves purely as an address to put in the visitor mark.
    FRActor other;
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture; the actor is handed in as an
        // argument instead.
        void (*set)(FloorCell&, FRActor*);
        int layer;
        bool blocked;
    };
    // Visitors are recorded by pointer and the other layers by flags. Visitor and keeper pass
    // through each other, while two visitors or two keepers on one cell do not.
    const Case cases[] = {
        {"visitor vs visitor", [](FloorCell& c, FRActor* a) { c.Mark(kLayerVisitor, a); }, kLayerVisitor, true},
        {"visitor vs keeper", [](FloorCell& c, FRActor*) { c.mKeeper = true; }, kLayerVisitor, false},
        {"visitor vs store pet", [](FloorCell& c, FRActor*) { c.mStorePet = true; }, kLayerVisitor, false},
        {"visitor vs mess", [](FloorCell& c, FRActor*) { c.mMess = true; }, kLayerVisitor, false},
        {"visitor vs obstacle", [](FloorCell& c, FRActor*) { c.mObstacle = true; }, kLayerVisitor, true},
        {"visitor vs escapee", [](FloorCell& c, FRActor*) { c.mEscapee = true; }, kLayerVisitor, true},
        {"visitor vs cleanbot", [](FloorCell& c, FRActor*) { c.mCleanBot = true; }, kLayerVisitor, true},
        {"keeper vs visitor", [](FloorCell& c, FRActor* a) { c.Mark(kLayerVisitor, a); }, kLayerKeeper, false},
        {"keeper vs obstacle", [](FloorCell& c, FRActor*) { c.mObstacle = true; }, kLayerKeeper, true},
        {"keeper vs keeper", [](FloorCell& c, FRActor*) { c.mKeeper = true; }, kLayerKeeper, true},
        {"keeper vs fixed A", [](FloorCell& c, FRActor*) { c.mFixedA = true; }, kLayerKeeper, false},
        {"visitor vs fixed A", [](FloorCell& c, FRActor*) { c.mFixedA = true; }, kLayerVisitor, true},
        {"keeper vs fixed B", [](FloorCell& c, FRActor*) { c.mFixedB = true; }, kLayerKeeper, true},
        {"store pet vs fixed B", [](FloorCell& c, FRActor*) { c.mFixedB = true; }, kLayerStorePet, true},
        {"visitor vs fixed B", [](FloorCell& c, FRActor*) { c.mFixedB = true; }, kLayerVisitor, false},
        {"keeper vs fixed C", [](FloorCell& c, FRActor*) { c.mFixedC = true; }, kLayerKeeper, true},
        {"store pet vs fixed C", [](FloorCell& c, FRActor*) { c.mFixedC = true; }, kLayerStorePet, false},
        {"escapee vs fixed D", [](FloorCell& c, FRActor*) { c.mFixedD = true; }, kLayerEscapee, true},
        {"cleanbot vs fixed D", [](FloorCell& c, FRActor*) { c.mFixedD = true; }, kLayerCleanBot, false},
        {"mess vs mess", [](FloorCell& c, FRActor*) { c.mMess = true; }, kLayerMess, true},
        {"escapee vs store pet", [](FloorCell& c, FRActor*) { c.mStorePet = true; }, kLayerEscapee, true},
        {"cleanbot vs store pet", [](FloorCell& c, FRActor*) { c.mStorePet = true; }, kLayerCleanBot, false},
        {"layer 0 never",
         [](FloorCell& c, FRActor*) {
             // Two marks that would each stop a visitor still do not stop layer 0. The row after
             // it shows that a layer number without a mask is not blocked either.
             c.mObstacle = true;
             c.mFixedA = true;
         },
         0, false},
        {"unknown layer", [](FloorCell& c, FRActor*) { c.mObstacle = true; }, 3, false},
    };
    for (const Case& c : cases) {
        // A new cell for each row, so marks from earlier rows cannot add to the answer.
        FloorCell cell;
        c.set(cell, &other);
        EXPECT_EQ(cell.IsBlocked(c.layer), c.blocked) << c.what;
    }
}

// Visitor marks know their owner, so an unmark from a visitor who has left cannot wipe the mark of
// one who has since stepped on. Flag layers lack that protection, and their callers must unmark
// only what they set themselves.
TEST_F(FloorGridTest, UnmarkingAVisitorCellClearsOnlyItsOwnMark) {
    FRActor first, second;
    FloorCell cell;
    cell.Mark(kLayerVisitor, &first);
    cell.Unmark(kLayerVisitor, &second);
    EXPECT_EQ(cell.mOccupant, &first);
    cell.Unmark(kLayerVisitor, &first);
    EXPECT_EQ(cell.mOccupant, nullptr);
    cell.Mark(kLayerKeeper, &first);
    cell.Unmark(kLayerKeeper, &second);
    EXPECT_FALSE(cell.mKeeper) << "flag layers do not record who set them";
}

// Each faulty file must still load what it can, leave the rest free and log its fault once.
TEST_F(FloorGridTest, LayoutFilesAreReadColumnByColumnAndTheirFaultsLogged) {
    struct Case {
        const char* what;
        const char* text;
        int obstacles;
        const char* logged;
    };
    // Any non-zero number is an obstacle, so the 1 and the 7 give two, and spaces, tabs and line
    // breaks all separate values. "abc" counts as free, while "2x" is read by its leading 2. The
    // value that is out of range leaves its cell free, and byte 255 ends the reading after two
    // values.
    const Case cases[] = {
        {"short", "0 1\n0\t0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 7", 2, "holds only 19 of 323 values"},
        {"not a number", "abc 1 2x", 2, "value 0 \"abc\" is not a number"},
        {"beyond a whole number", "1 99999999999 1", 2, "value 1 \"99999999999\" is out of range"},
        {"ends at byte 255", "1 1 \xff 1 1", 2, "holds only 2 of 323 values"},
    };
    for (const Case& c : cases) {
        // The range ends at strlen, so the terminating zero byte does not get into the file.
        WriteFile("assets/layouts/test.lay", std::vector<uint8_t>(c.text, c.text + strlen(c.text)));
        // Scanned again after each write so that the loader works with the file just written.
        ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
        FloorGrid& grid = mWorld->mFloor;
        // Obstacles from the previous file would otherwise be counted with this one.
        grid.ClearMarks();
        grid.LoadLayout("layouts/test.lay");
        EXPECT_EQ(CountObstacles(grid), c.obstacles) << c.what;
        EXPECT_EQ(CountLogged(c.logged), 1) << c.what;
    }
    FloorGrid& grid = mWorld->mFloor;
    // Loads the table's last file once more, now to check where its two values land.
    grid.ClearMarks();
    grid.LoadLayout("layouts/test.lay");  // "1 1": column 0, rows 0 and 1
    EXPECT_TRUE(grid.CellAt(0, 0).mObstacle && grid.CellAt(0, 1).mObstacle && !grid.CellAt(1, 0).mObstacle);

    // 17 values make one column of the floor, so 19 repeats give all 323.
    const std::string row17 = "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ";
    std::string full;
    for (int x = 0; x < 19; ++x)
        full += row17;
    // Every value takes two characters, a digit and a space, so value 17 starts at character 34.
    // The first column uses values 0 to 16, which makes 17 the top of the second.
    full[17 * 2] = '1';  // token 17 is cell (1, 0)
    full += "1 1 1";     // tokens past 323 are ignored
    WriteFile("assets/layouts/test.lay", std::vector<uint8_t>(full.begin(), full.end()));
    grid.ClearMarks();
    grid.LoadLayout("layouts/test.lay");
    // Had the three extra values been read into cells, the count would be above 1.
    EXPECT_EQ(CountObstacles(grid), 1);
    EXPECT_TRUE(grid.CellAt(1, 0).mObstacle);

    grid.ClearMarks();
    grid.LoadLayout("layouts/missing.lay");
    EXPECT_EQ(CountObstacles(grid), 0) << "a missing layout leaves the floor free";
    EXPECT_EQ(CountLogged("FloorGrid::LoadLayout: layouts/missing.lay is missing"), 1);
    // Here the path exists but is not a file, which must be told apart in the log from a path that
    // is missing.
    std::filesystem::create_directories(mRoot + "/assets/layouts/folder.lay");
    grid.LoadLayout("layouts/folder.lay");
    EXPECT_EQ(CountLogged("FloorGrid::LoadLayout: layouts/folder.lay is a folder"), 1);
}

// Stamping adds marks in two ways: obstacles under the set mask bits, and D marks on the cells
// diagonally behind them, towards lower x and y.
TEST_F(FloorGridTest, StampingMarksFootprintAndBehindCellsOnlyOnTheGrid) {
    FloorGrid& grid = mWorld->mFloor;
    grid.ClearMarks();
    // 2 x 2 with cell (1, 1) of the mask cleared, two rows behind.
    grid.StampObstacle(5, 5, {true, true, true, false}, 2, 2, 2);
    const CellPos obstacles[] = {{5, 5}, {5, 6}, {6, 5}};
    for (const CellPos& c : obstacles)
        EXPECT_TRUE(grid.CellAt(c.x, c.y).mObstacle) << c.x << "," << c.y;
    EXPECT_FALSE(grid.CellAt(6, 6).mObstacle) << "a cleared mask bit";
    // Each stamped cell reaches back by (-1, -1) and (-2, -2): (5, 5) gives (4, 4) and (3, 3), (5,
    // 6) gives (4, 5) and (3, 4), and (6, 5) gives (5, 4) and (4, 3).
    const CellPos behind[] = {{4, 4}, {3, 3}, {4, 5}, {3, 4}, {5, 4}, {4, 3}};
    for (const CellPos& c : behind)
        EXPECT_TRUE(grid.CellAt(c.x, c.y).mFixedD) << c.x << "," << c.y;
    EXPECT_EQ(CountObstacles(grid), 3);

    // At the far edges the cells beyond the grid are skipped; behind cells may reach the back row.
    grid.ClearMarks();
    // The 3 by 3 block spans x 17 to 19 and y 15 to 17, of which x 17 and 18 with y 15 and 16
    // exist: four cells.
    grid.StampObstacle(17, 15, std::vector<bool>(9, true), 3, 3, 0);
    EXPECT_EQ(CountObstacles(grid), 4);
    grid.ClearMarks();
    grid.StampObstacle(0, 0, {true}, 1, 1, 2);
    EXPECT_TRUE(grid.CellAt(0, 0).mObstacle);
    EXPECT_EQ(CountLogged("is off the floor"), 0) << "(-1, -1) and (-2, -2) are never addressed";
    // The back row has its own width, one cell longer than the floor's, so x 19 is valid here
    // although it is not at y 0.
    grid.StampObstacle(18, -1, {true, true}, 2, 1, 0);  // back-row cells 18 and 19
    EXPECT_TRUE(grid.CellAt(18, -1).mObstacle && grid.CellAt(19, -1).mObstacle);
    grid.StampObstacle(19, -1, {true, true}, 2, 1, 0);  // 20 does not exist
    EXPECT_EQ(CountLogged("is off the floor"), 0);
}

// Covers the nearest free cell, random free cells and drop spots, and the answers when nothing
// fits.
TEST_F(FloorGridTest, FreeCellSearches) {
    FloorGrid& grid = mWorld->mFloor;
    grid.ClearMarks();
    // Equal distances: the first cell in x-then-y order wins.
    const TVec2 between = (grid.CellAt(2, 2).mPoint + grid.CellAt(3, 3).mPoint) * 0.5f;
    // The two cells lie at 653.50, 258.27 and 653.50, 292.27, so the midpoint is 17 away from
    // each.
    EXPECT_EQ(grid.NearestFreeCell(between, kLayerVisitor), (CellPos{2, 2}));
    grid.CellAt(2, 2).mObstacle = true;
    EXPECT_EQ(grid.NearestFreeCell(between, kLayerVisitor), (CellPos{3, 3}));
    // (0, 0) doubles as the answer for nothing found, so a caller cannot tell it from a real hit
    // on that cell.
    EXPECT_EQ(grid.NearestFreeCell(TVec2(5000, 5000), kLayerVisitor), (CellPos{0, 0})) << "nothing within 1200";

    // A fixed seed makes the 50 draws the same on every run.
    tw::platform::RandGenerator random(5);
    for (int i = 0; i < 50; ++i) {
        const CellPos c = grid.RandomFreeCell(random);
        const FloorCell& cell = grid.CellAt(c.x, c.y);
        ASSERT_TRUE(FloorGrid::IsOnFloor(c.x, c.y));
        // Cell (2, 2) is still an obstacle from above, so there is at least one for the draws to
        // avoid.
        EXPECT_FALSE(cell.mObstacle || cell.mFixedA || cell.mFixedB || cell.mStorePet || cell.mEscapee);
        const CellPos drop = grid.RandomDropSpot(random);
        EXPECT_TRUE(grid.IsDropSpot(drop.x, drop.y));
    }
    // First draw is the row, second the column.
    tw::platform::RandGenerator a(9), b(9);
    // The initialisers run from left to right, so y takes the first number and x the second.
    // Swapping them would break the match with the grid's order.
    const int y = a.Next() % 17, x = a.Next() % 19;
    grid.ClearMarks();
    // ClearMarks does not rule out A and B marks on the cell. On such a cell the grid would draw
    // again and the single-draw prediction would not hold.
    if (!grid.CellAt(x, y).mFixedA && !grid.CellAt(x, y).mFixedB) {
        // Both generators start from seed 9, so b repeats the two numbers already taken from a.
        EXPECT_EQ(grid.RandomFreeCell(b), (CellPos{x, y}));
    }

    for (int cx = 0; cx < kFloorWidth; ++cx)
        for (int cy = 0; cy < kFloorHeight; ++cy)
            grid.CellAt(cx, cy).mObstacle = true;
    // Redrawing until a free cell turns up would never end on this floor, so the search has to
    // notice that it is full.
    EXPECT_EQ(grid.RandomFreeCell(random), (CellPos{0, 0})) << "a floor without a free cell answers at once";
    EXPECT_EQ(CountLogged("FloorGrid::RandomFreeCell: no free cell on the floor"), 1);
}

// Checks the edges of the special areas by one cell inside and one just outside.
TEST_F(FloorGridTest, SpotsAndTheDoorway) {
    const FloorGrid& grid = mWorld->mFloor;
    EXPECT_TRUE(grid.IsCounterSpot(6, 4) && !grid.IsCounterSpot(7, 4));
    EXPECT_TRUE(grid.IsDropSpot(12, 1) && !grid.IsDropSpot(12, 0));
    for (CellPos c : {kLeaveCell, kExit, kEntrance, kExitOutside})
        EXPECT_TRUE(grid.IsDoorwaySpot(c.x, c.y));
    // The start cell outside the door is no doorway spot, although a step leads from it to the
    // entrance side.
    EXPECT_FALSE(grid.IsDoorwaySpot(16, -1));
    // One sample for each of three fixed marks. By the mask table, A stops visitors, B stops the
    // keeper and store pets, and C stops the keeper; (5, 4) is also a counter spot.
    EXPECT_TRUE(grid.CellAt(4, 1).mFixedA && grid.CellAt(1, 7).mFixedB && grid.CellAt(5, 4).mFixedC);
}

// Key spots are numbered, and -1 means that none is blocked.
TEST_F(FloorGridTest, KeySpotsReportVisitorsObstaclesEscapeesAndTheCleanbot) {
    FloorGrid& grid = mWorld->mFloor;
    grid.ClearMarks();
    EXPECT_EQ(grid.FindBlockedKeySpot(), -1);
    grid.CellAt(2, 8).mKeeper = true;
    grid.CellAt(2, 8).mMess = true;
    EXPECT_FALSE(grid.KeySpotBlocked()) << "the keeper and messes do not block the doorway";
    // Same cell as before: adding the cleanbot is what turns it from free to blocked.
    grid.CellAt(2, 8).mCleanBot = true;
    EXPECT_EQ(grid.FindBlockedKeySpot(), 5);
    FRActor visitor;
    grid.CellAt(17, -1).Mark(kLayerVisitor, &visitor);
    // Spot 5 is still blocked by the cleanbot, so the answer 1 shows that the lowest number is
    // reported first.
    EXPECT_EQ(grid.FindBlockedKeySpot(), 1);
}

// Counter indices 0 to 3 stand for cells (3, 4) to (6, 4). Distance decides while a spot is free;
// once all are taken, the use counts do.
TEST_F(FloorGridTest, CountersGoToTheNearestFreeSpotElseTheLeastBusy) {
    FloorGrid& grid = mWorld->mFloor;
    // One pixel to the right of spot 2, which breaks the near tie between its neighbours: about
    // 39.2 to (4, 4) against 41.1 to (6, 4).
    const TVec2 near5 = grid.CellAt(5, 4).mPoint + TVec2(1, 0);
    EXPECT_EQ(grid.NearestFreeCounter(near5), 2);
    FRActor a, b, c, d;
    grid.CellAt(5, 4).Mark(kLayerVisitor, &a);
    EXPECT_EQ(grid.NearestFreeCounter(near5), 1) << "(4, 4) lies a little nearer than (6, 4)";
    grid.CellAt(3, 4).Mark(kLayerVisitor, &b);
    grid.CellAt(4, 4).Mark(kLayerVisitor, &c);
    grid.CellAt(6, 4).Mark(kLayerVisitor, &d);
    EXPECT_EQ(grid.NearestFreeCounter(near5), 3) << "all taken, all counts 0: ties go to the higher index";
    grid.AddCounterUse(3);
    grid.AddCounterUse(2);
    // The counts are now 0, 0, 1, 1. Indices 0 and 1 tie for the fewest, and the higher one wins.
    EXPECT_EQ(grid.NearestFreeCounter(near5), 1);

    struct Case {
        int c0, c1, c2, c3, expected;
    };
    // In 3, 2, 2, 5 the two lowest tie and index 2 wins over 1. The last row is the exception:
    // three counts tie at 9999 and index 0 is expected, not 2.
    const Case cases[] = {
        {0, 1, 1, 1, 0}, {1, 0, 1, 1, 1}, {1, 1, 0, 1, 2}, {1, 1, 1, 0, 3},
        {2, 2, 2, 2, 3}, {1, 1, 2, 2, 1}, {3, 2, 2, 5, 2}, {9999, 9999, 9999, 20000, 0},
    };
    for (const Case& k : cases) {
        // Counts can only be raised here, and the world's grid already has some, so each row
        // starts from a new grid at zero.
        FloorGrid fresh;
        for (int i = 0; i < k.c0; ++i)
            fresh.AddCounterUse(0);
        for (int i = 0; i < k.c1; ++i)
            fresh.AddCounterUse(1);
        for (int i = 0; i < k.c2; ++i)
            fresh.AddCounterUse(2);
        for (int i = 0; i < k.c3; ++i)
            fresh.AddCounterUse(3);
        // Asked directly, without visitors on the spots, so the counts alone decide.
        EXPECT_EQ(fresh.LeastBusyCounter(), k.expected) << k.c0 << " " << k.c1 << " " << k.c2 << " " << k.c3;
    }
}
