// The walker's grid search: queue order, wall tests, and the fallback to the best visited cell.
#include "game/actors/path_finder.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The six neighbours in the order they are tried, with the walls that keep a step from the
// neighbour to the cell: walls of the neighbour, walls of the cell.
struct Direction {
    int dx, dy;
    uint8_t neighbourWalls, cellWalls;
};
const Direction kDirections[6] = {
    {0, -1, kWallDown, kWallUp},
    {0, 1, kWallUp, kWallDown},
    {1, 0, kWallLeft, kWallRight},
    {-1, 0, kWallRight, kWallLeft},
    {-1, -1, kWallDown | kWallRight | kWallFrontDiag, kWallUp | kWallLeft | kWallBackDiag},
    {1, 1, kWallUp | kWallLeft | kWallBackDiag, kWallDown | kWallRight | kWallFrontDiag},
};

}  // namespace

void PathFinder::Resize(int width, int height) {
    if (width == mWidth && height == mHeight)
        return;  // every search starts by clearing the nodes it uses
    mWidth = width;
    mHeight = height;
    mNodes.assign(size_t(width * height), PathNode());
    mInside.assign(mNodes.size(), 0);
    mNodeX.assign(mNodes.size(), 0);
    mNodeY.assign(mNodes.size(), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t inside = 0;
            for (int i = 0; i < 6; ++i) {
                const int nx = x + kDirections[i].dx, ny = y + kDirections[i].dy;
                if (nx >= 0 && ny >= 0 && nx < width && ny < height)
                    inside |= uint8_t(1 << i);
            }
            mInside[size_t(x + y * width)] = inside;
            mNodeX[size_t(x + y * width)] = x;
            mNodeY[size_t(x + y * width)] = y;
        }
}

PathNode* PathFinder::NodeAt(int x, int y) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return nullptr;
    return &mNodes[size_t(x + y * mWidth)];
}

void PathFinder::SetWalls(int x, int y, uint8_t walls) {
    if (PathNode* node = NodeAt(x, y))
        node->mWalls = walls;
}

void PathFinder::SetAllWalls(const uint8_t* walls) {
    for (size_t i = 0; i < mNodes.size(); ++i)
        mNodes[i].mWalls = walls[i];
}

bool PathFinder::CanStep(CellPos a, CellPos b) {
    const PathNode* from = NodeAt(a.x, a.y);
    const PathNode* to = NodeAt(b.x, b.y);
    if (!from || !to)
        return false;
    const uint8_t fw = from->mWalls, tw = to->mWalls;
    if (b.y > a.y && ((fw & kWallDown) || (tw & kWallUp)))
        return false;
    if (b.y < a.y && ((fw & kWallUp) || (tw & kWallDown)))
        return false;
    if (b.x < a.x && ((fw & kWallLeft) || (tw & kWallRight)))
        return false;
    if (b.x > a.x) {
        if ((fw & kWallRight) || (tw & kWallLeft))
            return false;
        if (b.y > a.y && ((fw & kWallFrontDiag) || (tw & kWallBackDiag)))
            return false;
    }
    if (b.x < a.x && b.y < a.y && ((fw & kWallBackDiag) || (tw & kWallFrontDiag)))
        return false;
    return true;
}

int PathFinder::HexDistance(CellPos a, CellPos b) {
    const int dx = b.x - a.x, dy = b.y - a.y;
    int k = 0;
    if (dx < 0 && dy < 0)
        k = std::max(dx, dy);
    else if (dx > 0 && dy > 0)
        k = std::min(dx, dy);
    return std::abs(k) + std::abs(dx - k) + std::abs(dy - k);
}

void PathFinder::AppendPath(const PathNode& node, std::vector<CellPos>& cells) const {
    const size_t first = cells.size();
    cells.resize(first + size_t(node.mLength));
    int32_t entry = node.mPath;
    for (size_t i = cells.size(); i > first; --i) {
        cells[i - 1] = mPaths[size_t(entry)].mCell;
        entry = mPaths[size_t(entry)].mPrevious;
    }
}

void PathFinder::Search(std::vector<CellPos>& cells) {
    mGoal.x = std::clamp(mGoal.x, 0, mWidth - 1);
    mGoal.y = std::clamp(mGoal.y, 0, mHeight - 1);
    if (mStart == mGoal)
        return;
    for (PathNode& node : mNodes) {
        node.mVisited = false;
        node.mPath = -1;
        node.mLength = 0;
        node.mScore = 0;
        node.mExpandedPath = -2;
    }
    mPaths.clear();
    const int goalIndex = mGoal.x + mGoal.y * mWidth;
    const int startIndex = mStart.x + mStart.y * mWidth;
    const PathNode& goal = mNodes[size_t(goalIndex)];

    // A double-ended queue of node indices in a ring of power-of-two size that grows by
    // doubling; a node may be queued more than once.
    if (mQueue.size() < 512)
        mQueue.resize(512);
    size_t capacity = mQueue.size(), head = 0, count = 0;
    auto grow = [&]() {
        std::rotate(mQueue.begin(), mQueue.begin() + long(head), mQueue.end());
        head = 0;
        capacity *= 2;
        mQueue.resize(capacity);
    };
    auto pushFront = [&](int32_t index) {
        if (count == capacity)
            grow();
        head = (head - 1) & (capacity - 1);
        mQueue[head] = index;
        ++count;
    };
    auto pushBack = [&](int32_t index) {
        if (count == capacity)
            grow();
        mQueue[(head + count) & (capacity - 1)] = index;
        ++count;
    };
    if (NodeAt(mStart.x, mStart.y))
        pushBack(startIndex);

    while (count > 0) {
        const int32_t index = mQueue[head];
        head = (head + 1) & (capacity - 1);
        --count;
        if (index == goalIndex)
            continue;  // the goal is never expanded
        PathNode& current = mNodes[size_t(index)];
        // A node expanded before with the path it still has cannot change any neighbour again:
        // the neighbours' paths and the goal's only get shorter. Skipping it finds the same paths.
        if (current.mExpandedPath == current.mPath)
            continue;
        // Nor can a node whose path is too long to improve the goal's any more.
        if (goal.mPath >= 0 && current.mLength + 2 >= goal.mLength)
            continue;
        current.mExpandedPath = current.mPath;
        const int x = mNodeX[size_t(index)], y = mNodeY[size_t(index)];
        // Directions that lie toward the goal, by bit: y - 1, y + 1, x + 1, x - 1, and the diagonals.
        const unsigned up = mGoal.y<y, down = mGoal.y> y, right = mGoal.x > x, left = mGoal.x < x;
        const unsigned toward = up | down << 1 | right << 2 | left << 3 | (left | up) << 4 | (right | down) << 5;
        const unsigned inside = mInside[size_t(index)];
        for (int i = 0; i < 6; ++i) {
            if (!(inside & (1u << i)))
                continue;
            const Direction& d = kDirections[i];
            const int nx = x + d.dx, ny = y + d.dy;
            const int32_t neighbourIndex = nx + ny * mWidth;
            if (neighbourIndex == startIndex)
                continue;
            PathNode& neighbour = mNodes[size_t(neighbourIndex)];
            if ((neighbour.mWalls & d.neighbourWalls) || (current.mWalls & d.cellWalls))
                continue;
            // Shorter than the neighbour's path, and still able to improve the goal's.
            if (neighbour.mPath >= 0 && current.mLength + 1 >= neighbour.mLength)
                continue;
            if (goal.mPath >= 0 && current.mLength + 2 >= goal.mLength)
                continue;
            mPaths.push_back({{nx, ny}, current.mPath});
            neighbour.mPath = int32_t(mPaths.size() - 1);
            neighbour.mLength = current.mLength + 1;
            neighbour.mVisited = true;
            if (toward & (1u << i))
                pushFront(neighbourIndex);
            else
                pushBack(neighbourIndex);
        }
    }

    if (goal.mVisited) {
        AppendPath(goal, cells);
        return;
    }
    const int limit = HexDistance(mGoal, mStart);
    const PathNode* best = nullptr;
    for (int i = 0; i < mWidth; ++i)
        for (int j = 0; j < mHeight; ++j) {
            PathNode& node = mNodes[size_t(i + j * mWidth)];
            if (!node.mVisited || HexDistance(mGoal, {i, j}) >= limit)
                continue;
            node.mScore = uint32_t(node.mLength + 8 * std::abs(mGoal.x - i) + 8 * std::abs(mGoal.y - j));
            if (!best || node.mScore < best->mScore)  // the first of equal scores stays
                best = &node;
        }
    if (best)
        AppendPath(*best, cells);
}
