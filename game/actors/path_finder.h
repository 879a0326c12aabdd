// Grid search for a walker's path on the six-neighbour floor: a queue that tries cells toward
// the goal first, and the nearest reachable cell by score when the goal cannot be reached.
#pragma once
#include "game/actors/cell_pos.h"

#include <cstdint>
#include <vector>

// Side walls of a node, one bit each.
constexpr uint8_t kWallUp = 1;          // y - 1 side
constexpr uint8_t kWallDown = 2;        // y + 1 side
constexpr uint8_t kWallRight = 4;       // x + 1 side
constexpr uint8_t kWallLeft = 8;        // x - 1 side
constexpr uint8_t kWallBackDiag = 16;   // (-1, -1) diagonal
constexpr uint8_t kWallFrontDiag = 32;  // (+1, +1) diagonal
constexpr uint8_t kAllWalls = 63;

struct PathNode {
    bool mVisited = false;
    uint8_t mWalls = 0;
    uint32_t mScore = 0;
    // The node's path from the start lives in the finder's path store: an entry holds its last
    // cell and the entry before it, and entries never change once written, so giving a node the
    // path of another plus one cell copies nothing.
    int32_t mPath = -1;  // -1: no path yet
    int32_t mLength = 0;
    int32_t mExpandedPath = -2;  // the path the node had when it was last expanded
};

class PathFinder {
public:
    PathFinder() { Resize(1, 1); }
    void Resize(int width, int height);
    void SetStart(CellPos start) { mStart = start; }
    void SetGoal(CellPos goal) { mGoal = goal; }
    PathNode* NodeAt(int x, int y);
    void SetWalls(int x, int y, uint8_t walls);
    // Walls of every node at once, node (x, y) at x + y * width.
    void SetAllWalls(const uint8_t* walls);

    // Appends the cells from the start (excluded) to the goal or the nearest cell found.
    void Search(std::vector<CellPos>& cells);

    bool CanStep(CellPos a, CellPos b);
    static int HexDistance(CellPos a, CellPos b);

private:
    struct PathEntry {
        CellPos mCell;
        int32_t mPrevious;
    };
    void AppendPath(const PathNode& node, std::vector<CellPos>& cells) const;

    int mWidth = 0;
    int mHeight = 0;
    std::vector<PathNode> mNodes;
    std::vector<uint8_t> mInside;  // per node, the directions whose neighbour lies in the table
    std::vector<int> mNodeX, mNodeY;
    CellPos mStart;
    CellPos mGoal;
    std::vector<PathEntry> mPaths;
    std::vector<int32_t> mQueue;  // ring buffer of node indices
};
