// The grid search alone: distances, queue order, walls, the fallback and goal clamping.
#include "game/actors/path_finder.h"
#include "game/actors/tests/world_fixture.h"

#include "platform/random/crt_random.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

// A finder over a map of rows ('#' a cell walled on all sides).
std::string Search(const std::vector<std::string>& rows, CellPos start, CellPos goal) {
    // The finder is built anew on each call, so no walls or paths carry over from an earlier
    // search. Width comes from the first row, so the map needs at least one row and all rows the
    // same length.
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
    // The path goes out as text such as "1,2 1,3 1,4": the start is left out, the goal comes last,
    // and no move gives an empty string.
    return CellsText(cells);
}

}  // namespace

// When both offsets have the same sign the diagonal covers them together and the larger one
// counts: (5,5) to (1,3) is -4 and -2, so 4. With opposite signs they add up.
TEST(PathFinder, HexDistanceCountsSixNeighbourSteps) {
    struct Case {
        CellPos a, b;
        int distance;
    };
    const Case cases[] = {
        {{0, 0}, {3, 3}, 3},                        // the (+1, +1) diagonal is one step
        {{3, 3}, {0, 0}, 3}, {{0, 0}, {3, -3}, 6},  // (+1, -1) is two steps
        {{0, 0}, {4, 1}, 4}, {{2, 5}, {2, 5}, 0},  {{5, 5}, {1, 3}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathFinder::HexDistance(c.a, c.b), c.distance) << c.b.x << "," << c.b.y;
}

TEST(PathFinder, SearchesFollowTheQueueOrder) {
    const std::vector<std::string> open(7, std::string(7, '.'));
    const std::vector<std::string> pillar = {
        ".....", ".....", "..#..", ".....", ".....",
    };
    const std::vector<std::string> ring = {
        ".....", ".###.", ".#.#.", ".###.", ".....",
    };
    struct Case {
        const char* what;
        // Held by reference, so the maps have to be declared before the table and outlive it.
        const std::vector<std::string>& map;
        CellPos start, goal;
        const char* path;
    };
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

TEST(PathFinder, PathsAroundWallsAreWalkable) {
    const std::vector<std::string> map = {
        "........", "..####..", "..#.....", "..#.###.", "..#...#.", "........",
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
    // Stops the test here on an empty path, since back() below needs at least one cell.
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.back(), goal);
    // Begins at the start, which the path leaves out, so the first step is checked too.
    CellPos at = start;
    for (const CellPos& c : cells) {
        const int dx = c.x - at.x, dy = c.y - at.y;
        // The diagonal needs dx equal to dy, so (+1, -1) fails, and so does a cell repeated in
        // place.
        const bool neighbour = (dx == 0 && (dy == 1 || dy == -1)) || (dy == 0 && (dx == 1 || dx == -1)) ||
                               (dx == dy && (dx == 1 || dx == -1));
        EXPECT_TRUE(neighbour) << at.x << "," << at.y << " -> " << c.x << "," << c.y;
        EXPECT_NE(map[size_t(c.y)][size_t(c.x)], '#') << c.x << "," << c.y;
        at = c;
    }
}

TEST(PathFinder, StepsAcrossWallsFollowBothSides) {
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

namespace {

// The search as plainly as it can be written: every node keeps a copy of its whole path.
std::vector<CellPos> PlainSearch(const std::vector<std::string>& map, CellPos start, CellPos goal) {
    const int h = int(map.size()), w = int(map[0].size());
    goal.x = std::clamp(goal.x, 0, w - 1);
    goal.y = std::clamp(goal.y, 0, h - 1);
    if (start == goal)
        return {};
    // The start never gets either flag, because steps back onto it are skipped; the fallback
    // therefore can't pick it.
    struct Node {
        bool visited = false, hasPath = false;
        std::vector<CellPos> path;
    };
    std::vector<Node> nodes(size_t(w * h));
    auto at = [&](CellPos c) -> Node& { return nodes[size_t(c.x + c.y * w)]; };
    auto wall = [&](CellPos c) { return map[size_t(c.y)][size_t(c.x)] == '#'; };
    std::deque<CellPos> queue = {start};
    // The order matters twice: it breaks ties between equal paths, and the flags in toward[] are
    // matched to it by index.
    const CellPos steps[6] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}, {-1, -1}, {1, 1}};
    while (!queue.empty()) {
        const CellPos c = queue.front();
        queue.pop_front();
        if (c == goal)
            continue;
        // Read when the cell leaves the queue, so a cell that got a shorter path while waiting
        // goes on with that one.
        const std::vector<CellPos> pathC = at(c).path;
        for (int i = 0; i < 6; ++i) {
            const CellPos n{c.x + steps[i].x, c.y + steps[i].y};
            // The bounds come before wall(n), which indexes the map unchecked. Walled cells are
            // never queued, so wall(c) matters only for a start that stands in a wall.
            if (n == start || n.x < 0 || n.y < 0 || n.x >= w || n.y >= h || wall(n) || wall(c))
                continue;
            Node& nn = at(n);
            // Only a strictly shorter path replaces an old one. Equal ones keep the first found,
            // and as lengths can only fall, the queue runs dry.
            if (nn.hasPath && !(pathC.size() + 1 < nn.path.size()))
                continue;
            // With a goal path of 4, a cell whose own path is 2 is no longer extended, though it
            // could reach the goal in 3. The expected paths depend on this cut.
            if (at(goal).hasPath && !(pathC.size() + 2 < at(goal).path.size()))
                continue;
            nn.path = pathC;
            nn.path.push_back(n);
            nn.hasPath = nn.visited = true;
            // From (0,0) to goal (3,1), the steps down, right and down-right all go to the front;
            // the diagonal is pushed last and so is taken first.
            const bool toward[6] = {goal.y<c.y, goal.y> c.y, goal.x > c.x, goal.x < c.x,
                                    goal.x < c.x || goal.y<c.y, goal.x> c.x || goal.y > c.y};
            if (toward[i])
                queue.push_front(n);
            else
                queue.push_back(n);
        }
    }
    if (at(goal).visited)
        return at(goal).path;
    // The fallback takes only cells strictly nearer the goal than the start is, so a blocked goal
    // never leads to a move that gains nothing.
    const int limit = PathFinder::HexDistance(goal, start);
    const Node* best = nullptr;
    size_t bestScore = 0;
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) {
            const Node& node = at({i, j});
            if (!node.visited || PathFinder::HexDistance(goal, {i, j}) >= limit)
                continue;
            // Distance weighs eight times as much as path length. In the pillar map (1,1) scores 1
            // + 16 = 17, while (1,2) and (2,1) both score 2 + 8 = 10; columns are scanned first
            // and ties keep the earlier cell, so (1,2) wins.
            const size_t score = node.path.size() + size_t(8 * std::abs(goal.x - i) + 8 * std::abs(goal.y - j));
            if (!best || score < bestScore) {
                best = &node;
                bestScore = score;
            }
        }
    return best ? best->path : std::vector<CellPos>();
}

}  // namespace

TEST(PathFinder, FindsTheSamePathsAsThePlainSearchOnRandomFloors) {
    tw::platform::RandGenerator random(4242);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> map(17, std::string(19, '.'));
        const int density = random.Next() % 40;
        for (std::string& row : map)
            for (char& cell : row)
                cell = random.Next() % 100 < density ? '#' : '.';
        const CellPos start{random.Next() % 19, random.Next() % 17};
        // Goals run from -2 to 20 across and -2 to 18 down on a 19 by 17 map, so some lie up to
        // two cells outside and get clamped.
        const CellPos goal{random.Next() % 23 - 2, random.Next() % 21 - 2};
        // Only the start is cleared; a goal may stay walled, which brings the fallback into the
        // comparison.
        map[size_t(start.y)][size_t(start.x)] = '.';
        const std::string fast = Search(map, start, goal);
        const std::string plain = CellsText(PlainSearch(map, start, goal));
        ASSERT_EQ(fast, plain) << "round " << round;
    }
}
