// Way files: what loads, what is refused and left empty; walkers taking and freeing nodes,
// hopping and choosing where to go; perch lines.
#include "game/actors/cage_way_map.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "platform/random/crt_random.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Three nodes in a row, every route direct, one hop up from 0 to 2 (kind 1).
const char kThree[] =
    "3\n"
    "0 0   30 0   60 -40\n"
    "0 1 2\n0 1 2\n0 1 2\n"
    "0 2 1\n";

// A ring of n nodes 10 apart whose routes all lead straight to their column.
std::string Ring(int n) {
    std::string text = std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i)
        text += std::to_string(i * 10) + " 0\n";
    // The table is row-major: the entry at row * n + column is the next node on the way from row
    // to column. Each entry is its own column, so every move is direct. Ring(3) writes "0 1 2"
    // three times, with the points at x 0, 10 and 20.
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column)
            text += std::to_string(column) + (column + 1 < n ? " " : "\n");
    return text;
}

}  // namespace

class CageWayMapTest : public GraphicsTest {};

TEST_F(CageWayMapTest, ReadsNodesRoutesAndHops) {
    CageWayMap map;
    // The extra words follow on from the hop list of kThree, so four groups are read: 0-2 kind 1,
    // 2-0 kind 3, 1-2 kind 9 and a lone "2 1". Bad hops are dropped one by one and the load still
    // succeeds, unlike a bad route entry, which refuses the whole file.
    ASSERT_TRUE(map.LoadText(std::string(kThree) + "2 0 3\n1 2 9\n2 1", "three.way"));
    ASSERT_EQ(map.GetCount(), 3);
    EXPECT_EQ(map.GetPoint(2), TVec2(60, -40));
    EXPECT_EQ(map.GetPoint(3), TVec2()) << "not a node";
    EXPECT_EQ(map.RouteNext(1, 2), 2);
    // Node 3 is one past the last, and the answer is -1 instead of a read beyond the table.
    EXPECT_EQ(map.RouteNext(1, 3), -1);
    EXPECT_EQ(map.FindHop(0, 2), HopKind::kUpMirrored);
    EXPECT_EQ(map.FindHop(2, 0), HopKind::kDownMirrored);
    EXPECT_EQ(map.FindHop(1, 2), HopKind::kNone) << "a kind that names no jump is a plain move";
    EXPECT_EQ(map.FindHop(2, 1), HopKind::kNone) << "the partial last triple is dropped";
    EXPECT_EQ(map.GetHops().size(), 2u);
    EXPECT_FALSE(map.IsOccupied(0));

    CageWayMap walkOnly;  // the puppy pen's map: no hops whatever the file says
    // With the last argument false the same text loads with its nodes and routes, but its 0-2 hop
    // is left out.
    ASSERT_TRUE(walkOnly.LoadText(kThree, "three.way", false));
    EXPECT_EQ(walkOnly.FindHop(0, 2), HopKind::kNone);
}

TEST_F(CageWayMapTest, MalformedFilesLeaveTheMapEmptyAndAreLoggedOnce) {
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    const char* const noCount = "has no usable node count";
    // Each text breaks one rule and is otherwise well formed where it can be, so the reason logged
    // can be matched exactly. Ring(65) is one node over the limit, while Ring(64) loads at the end
    // of the test. The value 1e39 is a proper number in the text but beyond what a float holds
    // (about 3.4e38), so it counts as infinite.
    const Case cases[] = {
        {"empty.way", "", noCount},
        {"zero.way", "0\n", noCount},
        {"negative.way", "-2 0 0 1 1 0 0 0 0", noCount},
        {"words.way", "three 0 0", noCount},
        {"huge.way", Ring(65), noCount},
        {"route_outside.way", "2  0 0  5 5  0 1  2 1", "routes to a node it does not have"},
        {"route_negative.way", "2  0 0  5 5  0 -1  0 1", "routes to a node it does not have"},
        {"short_routes.way", "2  0 0  5 5  0 1  0", "is cut short"},
        {"short_points.way", "2  0 0  5", "is cut short"},
        {"nan_point.way", "2  0 nan  5 5  0 1  0 1", "node 0: \"nan\" is not a finite number"},
        {"infinite_point.way", "2  0 0  1e39 5  0 1  0 1", "node 1: \"1e39\" is not a finite number"},
        {"far_point.way", "2  0 0  5 -4000  0 1  0 1", "node 1: \"-4000\" is out of range"},
        {"word_point.way", "2  0 0  5 5px  0 1  0 1", "node 1: \"5px\" is not a number"},
    };
    for (const Case& c : cases) {
        CageWayMap map;
        // A good map goes in first, so that the refusal has something to clear: a map that kept
        // its old three nodes would fail the count below.
        ASSERT_TRUE(map.LoadText(kThree, "fine.way"));
        EXPECT_FALSE(map.LoadText(c.text, c.name)) << c.name;
        EXPECT_EQ(map.GetCount(), 0) << c.name << ": the earlier map is gone too";
        EXPECT_EQ(map.RouteNext(0, 0), -1) << c.name;
        // The second refusal of the same name must fail again but add nothing to the log. The two
        // counts of 1 below together show that the single message naming the file is the one that
        // gives the reason.
        EXPECT_FALSE(map.LoadText(c.text, c.name)) << c.name;
        EXPECT_EQ(CountLogged(c.name), 1) << c.name;
        EXPECT_EQ(CountLogged(std::string(c.name) + " " + c.reason), 1) << c.name;

        // Pets on a refused map stand still and nothing divides by its node count.
        CageWalker walker;
        // Start 3 is wrapped by the node count on a usable map, so a count of 0 must be caught
        // before the division. The calls after it run the walker through choosing, placing and
        // advancing, and it has to stay at the origin throughout.
        walker.Init(&map, 1.0f, 3);
        tw::platform::RandGenerator random(3);
        walker.ChooseNext(random);
        walker.PlaceAt(2);
        walker.Advance(1.0f);
        EXPECT_EQ(walker.GetPosition(), TVec2()) << c.name;
        EXPECT_FALSE(walker.MoveTo(0)) << c.name;
    }
    CageWayMap largest;
    EXPECT_TRUE(largest.LoadText(Ring(64), "ring64.way"));
}

TEST_F(CageWayMapTest, LoadsFilesAndReportsMissingOnesWhenAsked) {
    // The size is taken less one so that the string's closing zero byte does not end up in the
    // file.
    WriteAsset("cages/test_pen.way", std::vector<uint8_t>(kThree, kThree + sizeof(kThree) - 1));
    CageWayMap map;
    EXPECT_TRUE(map.Load("cages/test_pen.way"));
    EXPECT_EQ(map.GetCount(), 3);
    // A missing file still returns false and still empties the map loaded above; the last argument
    // only keeps it out of the log.
    EXPECT_FALSE(map.Load("cages/optional.way", true, false));
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_FALSE(Logged("cages/optional.way")) << "fish and birds do without a way map";
    EXPECT_FALSE(map.Load("cages/needed.way"));
    EXPECT_FALSE(map.Load("cages/needed.way"));
    EXPECT_EQ(CountLogged("cages/needed.way is missing"), 1);
    // A directory with the name of a way file exists but cannot be read as one, so it gets its own
    // message instead of the one for a missing file.
    std::filesystem::create_directories(mRoot + "/assets/cages/folder.way");
    EXPECT_FALSE(map.Load("cages/folder.way"));
    EXPECT_EQ(CountLogged("cages/folder.way is a folder"), 1);
}

TEST_F(CageWayMapTest, InitPlacesOnANodeWithoutTakingIt) {
    CageWayMap map;
    ASSERT_TRUE(map.LoadText(Ring(5), "ring5.way"));
    struct Case {
        int start, node;
    };
    // A start beyond the last node wraps round: 7 on five nodes gives 7 % 5 = 2. A start of -1
    // goes to node 0 and is not wrapped to 4.
    const Case cases[] = {{-1, 0}, {0, 0}, {4, 4}, {7, 2}};
    for (const Case& c : cases) {
        CageWalker walker;
        walker.Init(&map, 1.0f, c.start);
        EXPECT_EQ(walker.GetCurrent(), c.node) << c.start;
        EXPECT_EQ(walker.GetPosition(), map.GetPoint(c.node)) << c.start;
        EXPECT_FALSE(map.IsOccupied(c.node)) << c.start;
        EXPECT_TRUE(walker.IsDone());
        EXPECT_EQ(walker.GetProgress(), 0.0f);
    }
}

TEST_F(CageWayMapTest, WalkersHoldOneNodeEachAndACopyNeverFreesTheOriginals) {
    CageWayMap map;
    ASSERT_TRUE(map.LoadText(Ring(4), "ring4.way"));
    CageWalker a, b;
    a.Init(&map, 1.0f, 0);
    b.Init(&map, 1.0f, 3);
    a.PlaceAt(0);
    b.PlaceAt(3);
    EXPECT_EQ(map.GetOccupant(0), &a);
    // The refused move must leave a where it was, still holding node 0: the next move starts from
    // there and is 10 long.
    EXPECT_FALSE(a.MoveTo(3)) << "taken by b";
    ASSERT_TRUE(a.MoveTo(1));
    EXPECT_FALSE(map.IsOccupied(0)) << "leaving frees the start";
    EXPECT_EQ(map.GetOccupant(1), &a) << "the target is held from the start of the move";
    EXPECT_FLOAT_EQ(a.GetDuration(), 10.0f);
    // At speed 1 the 10 units take 10 updates, so 4 updates reach x 4 and the 6 after them land
    // exactly on node 1. GetDistance gives what the last Advance covered, not the total.
    a.Advance(4.0f);
    EXPECT_FLOAT_EQ(a.GetPosition().x, 4.0f);
    EXPECT_FLOAT_EQ(a.GetDistance(), 4.0f);
    a.Advance(6.0f);
    EXPECT_EQ(a.GetCurrent(), 1);
    EXPECT_EQ(a.GetPosition(), TVec2(10, 0));
    a.Advance(1.0f);
    EXPECT_EQ(a.GetDistance(), 0.0f) << "a finished walker covers nothing";

    // A pet carried or in a bowl works on a copy: releasing the copy leaves the original's node.
    CageWalker copy = a;
    copy.Release();
    EXPECT_EQ(map.GetOccupant(1), &a);
    copy.PlaceAt(2);
    EXPECT_EQ(map.GetOccupant(1), &a) << "the copy only frees what it holds itself";
    EXPECT_EQ(map.GetOccupant(2), &copy);
    copy.Release();
    EXPECT_FALSE(map.IsOccupied(2));
    a.Release();
    EXPECT_FALSE(map.IsOccupied(1));
}

TEST_F(CageWayMapTest, AHopIsThreeTimesFasterAndArcsUpward) {
    CageWayMap map;
    ASSERT_TRUE(map.LoadText(kThree, "three.way"));
    CageWalker walk, hop;
    walk.Init(&map, 1.0f, 1);
    hop.Init(&map, 1.0f, 0);
    // 0 -> 2 is 60 right and 40 up: a length of 72.11; walking it would take as many updates.
    ASSERT_TRUE(hop.MoveTo(2));
    EXPECT_TRUE(hop.IsHopping());
    const float length = TVec2(60, -40).Length();
    // The length is the root of 60 * 60 + 40 * 40, or 72.11, and a third of that is 24.04 updates.
    EXPECT_NEAR(hop.GetDuration(), length / 3.0f, 1e-4f);
    const float half = hop.GetDuration() / 2;
    hop.Advance(half);
    // Half the hop is 12.02 updates, so the top of the arc is -0.3 * 12.02 * 12.02, about -43.3;
    // negative is up the screen. The position already includes this height: halfway along the line
    // y is -20, which gives about -63.3.
    EXPECT_NEAR(hop.GetHopHeight(), -0.3f * half * half, 1e-3f) << "highest in the middle";
    EXPECT_NEAR(hop.GetPosition().y, -20.0f - 0.3f * half * half, 1e-3f);
    hop.Advance(half);
    EXPECT_NEAR(hop.GetHopHeight(), 0.0f, 1e-3f);
    EXPECT_EQ(hop.GetPosition(), TVec2(60, -40));

    // No triple names 1-0, so this is a plain walk of 30 units at one unit an update.
    ASSERT_TRUE(walk.MoveTo(0));
    EXPECT_FALSE(walk.IsHopping());
    EXPECT_FLOAT_EQ(walk.GetDuration(), 30.0f);
    walk.Advance(15.0f);
    EXPECT_EQ(walk.GetHopHeight(), 0.0f);
}

TEST_F(CageWayMapTest, ChoosingNextSkipsTakenNodesAndWaitsWhenAllAre) {
    CageWayMap map;
    ASSERT_TRUE(map.LoadText(Ring(5), "ring5.way"));
    tw::platform::RandGenerator random(11);
    CageWalker pets[5];
    for (int i = 0; i < 4; ++i) {
        pets[i].Init(&map, 1.0f, i);
        pets[i].PlaceAt(i);
    }
    // Four pets on five nodes: each choice lands on the one free node.
    pets[0].ChooseNext(random);
    EXPECT_EQ(pets[0].GetTarget(), 4);
    EXPECT_EQ(map.GetOccupant(4), &pets[0]);
    EXPECT_FALSE(map.IsOccupied(0));

    // The fifth pet takes node 0, which pets[0] gave up when it set off for 4. From here on all
    // five nodes are held.
    pets[4].Init(&map, 1.0f, 0);
    pets[4].PlaceAt(0);
    // Five pets on five nodes: nobody moves; each settles on its node for a ten-update wait.
    for (int round = 0; round < 20; ++round)
        for (CageWalker& pet : pets) {
            // Finishing ends the move or wait in hand, so pets[0], still on its way in the first
            // round, settles on node 4 before its current node is read.
            pet.Finish();
            const int before = pet.GetCurrent();
            pet.ChooseNext(random);
            EXPECT_EQ(pet.GetTarget(), before);
            EXPECT_EQ(pet.GetCurrent(), before);
            EXPECT_EQ(map.GetOccupant(before), &pet);
            EXPECT_FLOAT_EQ(pet.GetDuration(), 10.0f);
        }
}

TEST_F(CageWayMapTest, FacingFollowsTheDirectionOfTheMove) {
    struct Case {
        float dx, dy;
        Facing facing;
    };
    using enum Facing;
    // Y grows down the screen, so a positive dy faces down. A steep move such as (1, 10) faces
    // straight down, while a flat one such as (10, 1) takes the diagonal on its side.
    const Case cases[] = {
        {10, 1, kRightDown}, {1, 10, kDown}, {-10, 1, kLeftDown}, {0, 0, kDown},  // downwards (or still)
        {-10, -1, kLeftUp},  {1, -10, kUp},  {10, -1, kRightUp},
    };
    for (const Case& c : cases) {
        const std::string text = "2  0 0  " + std::to_string(c.dx) + " " + std::to_string(c.dy) + "  0 1  0 1";
        CageWayMap map;
        ASSERT_TRUE(map.LoadText(text, "facing.way"));
        CageWalker walker;
        walker.Init(&map, 1.0f, 0);
        // The facing is set as the move begins, so no update is needed before it is read.
        walker.MoveTo(1);
        EXPECT_EQ(walker.GetFacing(), c.facing) << c.dx << "," << c.dy;
    }
}

TEST_F(CageWayMapTest, PerchLinesClampToTheirSpan) {
    PerchLine line;
    line.Set(10, 50, 30, 40);
    EXPECT_FLOAT_EQ(line.GetSlope(), -0.5f);
    EXPECT_EQ(line.GetMidpoint(), TVec2(20, 45));
    // Only the x of the point counts: it is held between 10 and 30 and y is then taken from the
    // line. For x 20 that is 50 + 10 * -0.5 = 45, whatever y was passed in.
    EXPECT_EQ(line.Clamp(TVec2(0, 0)), TVec2(10, 50));
    EXPECT_EQ(line.Clamp(TVec2(20, 0)), TVec2(20, 45));
    EXPECT_EQ(line.Clamp(TVec2(99, 0)), TVec2(30, 40));
    EXPECT_TRUE(line.IsLeftOf(9));
    EXPECT_TRUE(line.IsRightOf(31));
    EXPECT_FALSE(line.IsRightOf(30));

    PerchLine perch;  // a bird's point: both ends equal
    perch.FromInts(74, 91, 74, 95);
    // The ends share their x, so the width of 0 is replaced by 0.0001 and the slope stays finite:
    // 4 / 0.0001 is about 40000.
    EXPECT_FLOAT_EQ(perch.GetSlope(), 4.0f / 0.0001f);
    // With no width to move along, x is 74 for all three points, and y comes out at the second
    // end's 95 and not the first end's 91.
    for (float x : {0.0f, 74.0f, 200.0f}) {
        const TVec2 p = perch.Clamp(TVec2(x, 0));
        EXPECT_EQ(p.x, 74.0f);
        EXPECT_NEAR(p.y, 95.0f, 1e-2f);
    }
}
