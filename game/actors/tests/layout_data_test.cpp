// The committed floor layouts: a full obstacle table, the spots that must stay free, and
// floors that the keeper and the visitors can each walk as one piece.
#include "engine/graphics/texture.h"
#include "game/actors/tests/world_fixture.h"
#include "game/core/word_list.h"

#include <cctype>
#include <set>

namespace {

// Cells free for the layer that can be reached from the first one found, by the six steps.
std::set<std::pair<int, int>> Reachable(const FloorGrid& grid, WalkLayer layer, CellPos from) {
    std::set<std::pair<int, int>> seen = {{from.x, from.y}};
    std::vector<CellPos> todo = {from};
    const CellPos steps[6] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}, {-1, -1}, {1, 1}};
    while (!todo.empty()) {
        const CellPos c = todo.back();
        todo.pop_back();
        for (const CellPos& s : steps) {
            const CellPos n{c.x + s.x, c.y + s.y};
            if (FloorGrid::IsOnFloor(n.x, n.y) && !grid.CellAt(n.x, n.y).IsBlocked(layer) &&
                seen.insert({n.x, n.y}).second)
                todo.push_back(n);
        }
    }
    return seen;
}

int CountFree(const FloorGrid& grid, WalkLayer layer) {
    int count = 0;
    for (int x = 0; x < kFloorWidth; ++x)
        for (int y = 0; y < kFloorHeight; ++y)
            count += !grid.CellAt(x, y).IsBlocked(layer);
    return count;
}

}  // namespace

using LayoutDataTest = WorldTest;

TEST_F(LayoutDataTest, TheBaseLayoutHoldsOneNumberForEveryCell) {
    WordList words;
    ASSERT_TRUE(words.ReadFile("layouts/obstacle_base.lay"));
    EXPECT_EQ(words.Count(), size_t(kFloorCells));
    TString word;
    while (words.Next(word)) {
        ASSERT_TRUE(word == TString("0") || word == TString("1")) << word.CStr();
    }
    EXPECT_EQ(CountLogged("FloorGrid::LoadLayout"), 0) << "read without a fault";
}

TEST_F(LayoutDataTest, TheSpotsThatMustStayFreeAreFree) {
    const FloorGrid& grid = mWorld->mFloor;
    std::vector<CellPos> spots = {kEntrance, kExit, {2, 7}, {2, 8}, {1, 1}, {3, 2}, {13, 0}, {8, 5}, {9, 6}};
    for (int i = 0; i < 4; ++i)
        spots.push_back(grid.GetCounterSpot(i));
    // The drop spots on the left wall's first row are consulted by nothing: the fish tanks stand there.
    for (int i = 0; i < 6; ++i)
        if (grid.GetDropSpot(i).y > 0)
            spots.push_back(grid.GetDropSpot(i));
    WordList words;
    ASSERT_TRUE(words.ReadFile("layouts/shop01.lay"));
    ASSERT_EQ(words.Count(), 72u);
    for (int record = 1; record <= 18; ++record) {
        float x = 0, y = 0;
        int cellX = 0, cellY = 0;
        ASSERT_TRUE(words.NextFloat(x) && words.NextFloat(y) && words.NextInt(cellX) && words.NextInt(cellY));
        if (record != 2 && record != 3)  // read and not used
            spots.push_back({cellX, cellY});
    }
    for (const CellPos& s : spots) {
        ASSERT_TRUE(FloorGrid::IsOnFloor(s.x, s.y)) << s.x << "," << s.y;
        EXPECT_FALSE(grid.CellAt(s.x, s.y).mObstacle) << s.x << "," << s.y;
    }
}

TEST_F(LayoutDataTest, KeeperAndVisitorsEachWalkOneConnectedFloor) {
    const FloorGrid& grid = mWorld->mFloor;
    const auto keeper = Reachable(grid, kLayerKeeper, {3, 2});
    EXPECT_EQ(int(keeper.size()), CountFree(grid, kLayerKeeper));
    const auto visitors = Reachable(grid, kLayerVisitor, kEntrance);
    EXPECT_EQ(int(visitors.size()), CountFree(grid, kLayerVisitor));
    for (int i = 0; i < 4; ++i) {
        const CellPos spot = grid.GetCounterSpot(i);
        EXPECT_TRUE(visitors.count({spot.x, spot.y})) << "counter " << i;
    }
    EXPECT_TRUE(visitors.count({kExit.x, kExit.y}));
    EXPECT_TRUE(keeper.count({4, 0})) << "behind the counter";
}

// The supply stacks stand wholly inside the shop's picture (the view never shows what lies past
// its edges), measured with the vacuum pump's picture, which is as wide as any stack's.
TEST_F(LayoutDataTest, SupplyStacksStandInsideThePicture) {
    CopyAsset("images/vacuumpump.png");
    const std::shared_ptr<TTexture> pump = TTexture::Get("images/vacuumpump.png");
    ASSERT_TRUE(pump);
    const float half = float(pump->GetWidth()) / 2.0f;
    WordList words;
    ASSERT_TRUE(words.ReadFile("layouts/shop01.lay"));
    for (int record = 1; record <= 15; ++record) {
        float x = 0, y = 0;
        int cellX = 0, cellY = 0;
        ASSERT_TRUE(words.NextFloat(x) && words.NextFloat(y) && words.NextInt(cellX) && words.NextInt(cellY));
        if (record < 7)
            continue;  // the mop, the doghouse and the tanks come before the stacks
        EXPECT_GE(x - half, 0.0f) << "stack of record " << record;
        EXPECT_LE(x + half, 1024.0f) << "stack of record " << record;
    }
}
