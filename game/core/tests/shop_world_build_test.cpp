// The floor obstacles the built shop stamps for what it owns, and what it decodes at once.
#include "engine/graphics/texture.h"
#include "game/core/tests/built_world.h"

#include <set>

using BuildTest = BuiltWorldTest;

namespace {
// Returns the blocked cells as an ordered set, so two layouts can be compared with == or taken
// apart by Added, whatever order they were stamped in.
std::set<std::pair<int, int>> Obstacles(ShopWorld& w) {
    std::set<std::pair<int, int>> cells;
    for (int x = 0; x < kFloorWidth; ++x)
        for (int y = 0; y < kFloorHeight; ++y)
            if (w.mFloor.CellAt(x, y).mObstacle)
                cells.insert({x, y});
    return cells;
}

// Reports cells that are new in after and says nothing of cells that vanished. Where a fitting is
// taken away, the tests therefore compare the whole set with the bare shop.
std::set<std::pair<int, int>> Added(const std::set<std::pair<int, int>>& before,
                                    const std::set<std::pair<int, int>>& after) {
    std::set<std::pair<int, int>> added;
    for (const auto& cell : after)
        if (!before.count(cell))
            added.insert(cell);
    return added;
}
}  // namespace

TEST_F(BuildTest, OwnedFittingsStampTheirFootprints) {
    ShopWorld& w = Build(false);
    // The baseline for all that follows: the small story shop, which still has its counters but
    // none of the pens or stations tried below.
    const auto bare = Obstacles(w);
    EXPECT_TRUE(bare.count({3, 1}) && bare.count({6, 2})) << "the front counter stands on 3..6, 1..2";
    EXPECT_TRUE(bare.count({7, 12}) && bare.count({11, 13})) << "the middle parrot counter on 7..11, 12..13";

    w.SetUpgradeFlag(kUpgradeBirdCage, true, false);
    // Each change of ownership here is followed by an explicit rebuild, and the cells are read
    // after it.
    w.RebuildObstacles();
    const auto birdCage = Added(bare, Obstacles(w));
    w.SetUpgradeFlag(kUpgradeExoticBirdCage, true, false);
    w.RebuildObstacles();
    const auto both = Obstacles(w);
    EXPECT_FALSE(birdCage.count({10, 12}));
    EXPECT_TRUE(both.count({10, 12}) && both.count({11, 13})) << "the exotic cage is five cells wide";
    // The exotic cage must add to the bird cage's footprint, not replace it, so every cell of the
    // smaller layout has to be found in the larger.
    for (const auto& cell : birdCage)
        EXPECT_TRUE(both.count(cell)) << cell.first << "," << cell.second;

    // Both cages go before the pen comes, so the difference from the bare shop is the pen's
    // footprint and nothing else.
    w.SetUpgradeFlag(kUpgradeBirdCage, false, false);
    w.SetUpgradeFlag(kUpgradeExoticBirdCage, false, false);
    w.SetUpgradeFlag(kUpgradePuppyPen, true, false);
    w.RebuildObstacles();
    const auto pen = Added(bare, Obstacles(w));
    EXPECT_FALSE(pen.count({11, 10})) << "the pen's use cell before it";
    EXPECT_TRUE(pen.count({12, 10}) && pen.count({14, 10}) && pen.count({12, 11}) && pen.count({13, 11}))
        << "three cells wide, two deep";
    EXPECT_FALSE(pen.count({15, 10}) || pen.count({12, 12})) << "and no more";
    w.SetUpgradeFlag(kUpgradePuppyPen, false, false);
    w.RebuildObstacles();
    // A rebuild must also free cells. If it only stamped, the cages and the pen would leave walls
    // behind after they are gone.
    EXPECT_EQ(Obstacles(w), bare);

    // Each station stands on cells of its own once bought, and only then.
    const struct {
        UpgradeId upgrade;
        const char* what;
    } stations[] = {{kUpgradeWaterStation, "the bowl dispenser and the water station"},
                    {kUpgradeGravelStation, "the gravel station"},
                    {kUpgradePegboard, "the accessory stand"},
                    {kUpgradeVetStation, "the vet station"}};
    for (const auto& station : stations) {
        // One station is owned at a time, so a missing footprint cannot be covered by another's
        // cells.
        w.SetUpgradeFlag(station.upgrade, true, false);
        w.RebuildObstacles();
        EXPECT_FALSE(Added(bare, Obstacles(w)).empty()) << station.what;
        w.SetUpgradeFlag(station.upgrade, false, false);
        w.RebuildObstacles();
        EXPECT_EQ(Obstacles(w), bare) << station.what;
    }
}

TEST_F(BuildTest, CursorPicturesAreDecodedBeforeTheFirstMouseMove) {
    // The build defers every other picture to its first draw; a cursor's first showing is a mouse
    // move, which should not pay for a decode.
    for (const char* name :
         {"cursor/cursor_h.png", "cursor/grab_h.png", "cursor/open_h.png", "cursor/click_h.png", "cursor/click2_h.png"})
        CopyAsset(name);
    // The pictures are copied before the build, which is when the cursors are loaded.
    ShopWorld& w = Build(false);
    for (const std::shared_ptr<TTexture>& cursor : w.mCursors) {
        // Fatal, because the next lines dereference the texture. A picture that failed to load
        // should end the test, not crash it.
        ASSERT_TRUE(cursor);
        EXPECT_FALSE(cursor->GetData()->IsDeferred()) << cursor->GetFileName().CStr();
        EXPECT_TRUE(cursor->GetData()->HasSurface()) << cursor->GetFileName().CStr();
    }
}
