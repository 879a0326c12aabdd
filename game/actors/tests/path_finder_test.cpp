// The grid search alone: distances, queue order, walls, the fallback and goal clamping.
#include "game/actors/path_finder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A finder over a map of rows ('#' a cell walled on all sides).
std::string Search(const std::vector<std::string>& rows, CellPos start, CellPos goal)
{
    PathFinder finder;
    const int height = int(rows.size()), width = int(rows[0].size());
    finder.Resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            finder.SetWalls(x, y, rows[size_t(y)][size_t(x)] == '#' ? kAllWalls : 0);
    finder.SetStart(start);
    finder.SetGoal(goal);
    std::vector<CellPos> cells;
    finder.Search(cells);
    std::string text;
    for (const CellPos& c : cells)
        {
            if (!text.empty())
                text += ' ';
            text += std::to_string(c.x);
            text += ',';
            text += std::to_string(c.y);
        }
    return text;
}

} // namespace

TEST(PathFinder, HexDistanceCountsSixNeighbourSteps)
{
    struct Case { CellPos a, b; int distance; };
    const Case cases[] = {
        {{0, 0}, {3, 3}, 3},   // the (+1, +1) diagonal is one step
        {{3, 3}, {0, 0}, 3},
        {{0, 0}, {3, -3}, 6},  // (+1, -1) is two steps
        {{0, 0}, {4, 1}, 4},
        {{2, 5}, {2, 5}, 0},
        {{5, 5}, {1, 3}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathFinder::HexDistance(c.a, c.b), c.distance) << c.b.x << "," << c.b.y;
}

TEST(PathFinder, SearchesFollowTheQueueOrder)
{
    const std::vector<std::string> open(7, std::string(7, '.'));
    const std::vector<std::string> pillar = {
        ".....",
        ".....",
        "..#..",
        ".....",
        ".....",
    };
    const std::vector<std::string> ring = {
        ".....",
        ".###.",
        ".#.#.",
        ".###.",
        ".....",
    };
    struct Case { const char* what; const std::vector<std::string>& map; CellPos start, goal; const char* path; };
    const Case cases[] = {
        {"diagonal", open, {3, 3}, {5, 5}, "4,4 5,5"},
        {"straight along y: later, shorter paths replace the first one", open, {1, 1}, {1, 4}, "1,2 1,3 1,4"},
        // Cells toward the goal are tried first; the goal keeps a longer path when only a
        // cell two steps shorter could still improve it.
        {"toward the goal first", open, {0, 0}, {3, 1}, "1,1 2,2 3,2 3,1"},
        {"start is goal", open, {2, 2}, {2, 2}, ""},
        {"goal clamped into the table", open, {4, 4}, {20, 30}, "5,5 6,6"},
        {"goal clamped onto the start", open, {6, 0}, {6, -5}, ""},
        {"blocked goal: best visited cell by score, first in column order", pillar, {0, 0}, {2, 2}, "1,1 1,2"},
        {"nothing nearer than the start: no move", ring, {0, 0}, {2, 2}, ""},
        {"walled in", ring, {2, 2}, {4, 4}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Search(c.map, c.start, c.goal), c.path) << c.what;
}

TEST(PathFinder, PathsAroundWallsAreWalkable)
{
    const std::vector<std::string> map = {
        "........",
        "..####..",
        "..#.....",
        "..#.###.",
        "..#...#.",
        "........",
    };
    const CellPos start{1, 3}, goal{4, 4};
    PathFinder finder;
    finder.Resize(8, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            finder.SetWalls(x, y, map[size_t(y)][size_t(x)] == '#' ? kAllWalls : 0);
    finder.SetStart(start);
    finder.SetGoal(goal);
    std::vector<CellPos> cells;
    finder.Search(cells);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.back(), goal);
    CellPos at = start;
    for (const CellPos& c : cells) {
        const int dx = c.x - at.x, dy = c.y - at.y;
        const bool neighbour = (dx == 0 && (dy == 1 || dy == -1)) || (dy == 0 && (dx == 1 || dx == -1)) ||
                               (dx == dy && (dx == 1 || dx == -1));
        EXPECT_TRUE(neighbour) << at.x << "," << at.y << " -> " << c.x << "," << c.y;
        EXPECT_NE(map[size_t(c.y)][size_t(c.x)], '#') << c.x << "," << c.y;
        at = c;
    }
}

TEST(PathFinder, StepsAcrossWallsFollowBothSides)
{
    PathFinder finder;
    finder.Resize(3, 3);
    finder.SetWalls(1, 1, kWallDown);
    EXPECT_FALSE(finder.CanStep({1, 1}, {1, 2}));
    EXPECT_FALSE(finder.CanStep({1, 2}, {1, 1})) << "the wall is tested from the other side as well";
    EXPECT_TRUE(finder.CanStep({1, 1}, {1, 0}));
    finder.SetWalls(1, 1, kWallFrontDiag);
    EXPECT_FALSE(finder.CanStep({1, 1}, {2, 2}));
    EXPECT_FALSE(finder.CanStep({2, 2}, {1, 1}));
    EXPECT_TRUE(finder.CanStep({1, 1}, {2, 1}));
    EXPECT_FALSE(finder.CanStep({2, 2}, {3, 3})) << "outside the table";
    EXPECT_EQ(finder.NodeAt(3, 0), nullptr);
}
