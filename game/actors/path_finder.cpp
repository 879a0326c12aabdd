// The walker's grid search: queue order, wall tests, and the fallback to the best visited cell.
#include "game/actors/path_finder.h"

#include <algorithm>
#include <cstdlib>

void PathFinder::Resize(int width, int height)
{
    mWidth = width;
    mHeight = height;
    mNodes.assign(size_t(width * height), PathNode());
}

PathNode* PathFinder::NodeAt(int x, int y)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return nullptr;
    return &mNodes[size_t(x + y * mWidth)];
}

void PathFinder::SetWalls(int x, int y, uint8_t walls)
{
    if (PathNode* node = NodeAt(x, y))
        node->mWalls = walls;
}

bool PathFinder::CanStep(CellPos a, CellPos b)
{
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

int PathFinder::HexDistance(CellPos a, CellPos b)
{
    const int dx = b.x - a.x, dy = b.y - a.y;
    int k = 0;
    if (dx < 0 && dy < 0)
        k = std::max(dx, dy);
    else if (dx > 0 && dy > 0)
        k = std::min(dx, dy);
    return std::abs(k) + std::abs(dx - k) + std::abs(dy - k);
}

bool PathFinder::IsShorter(const PathNode& neighbour, const PathNode& current) const
{
    return neighbour.mPath < 0 || current.mLength + 1 < neighbour.mLength;
}

bool PathFinder::IsPromising(const PathNode& current) const
{
    const PathNode& goal = mNodes[size_t(mGoal.x + mGoal.y * mWidth)];
    return goal.mPath < 0 || current.mLength + 2 < goal.mLength;
}

void PathFinder::AppendPath(const PathNode& node, std::vector<CellPos>& cells) const
{
    const size_t first = cells.size();
    cells.resize(first + size_t(node.mLength));
    int32_t entry = node.mPath;
    for (size_t i = cells.size(); i > first; --i) {
        cells[i - 1] = mPaths[size_t(entry)].mCell;
        entry = mPaths[size_t(entry)].mPrevious;
    }
}

void PathFinder::Search(std::vector<CellPos>& cells)
{
    mGoal.x = std::clamp(mGoal.x, 0, mWidth - 1);
    mGoal.y = std::clamp(mGoal.y, 0, mHeight - 1);
    if (mStart == mGoal)
        return;
    for (PathNode& node : mNodes) {
        node.mVisited = false;
        node.mPath = -1;
        node.mLength = 0;
        node.mScore = 0;
    }
    mPaths.clear();

    // A double-ended queue in a ring that grows by doubling; cells may be queued more than once.
    size_t capacity = 256;
    mQueue.assign(capacity, CellPos());
    size_t head = 0, count = 0;
    auto pushFront = [&](CellPos c) {
        if (count == capacity) {
            std::rotate(mQueue.begin(), mQueue.begin() + long(head), mQueue.end());
            head = 0;
            mQueue.resize(capacity * 2);
            capacity *= 2;
        }
        head = (head + capacity - 1) % capacity;
        mQueue[head] = c;
        ++count;
    };
    auto pushBack = [&](CellPos c) {
        if (count == capacity) {
            std::rotate(mQueue.begin(), mQueue.begin() + long(head), mQueue.end());
            head = 0;
            mQueue.resize(capacity * 2);
            capacity *= 2;
        }
        mQueue[(head + count) % capacity] = c;
        ++count;
    };
    pushBack(mStart);

    static const CellPos kSteps[6] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}, {-1, -1}, {1, 1}};
    while (count > 0) {
        const CellPos c = mQueue[head];
        head = (head + 1) % capacity;
        --count;
        if (c == mGoal)
            continue;
        const PathNode* current = NodeAt(c.x, c.y);
        if (!current)
            continue;
        for (int i = 0; i < 6; ++i) {
            const CellPos n{c.x + kSteps[i].x, c.y + kSteps[i].y};
            if (n == mStart || !CanStep(n, c))
                continue;
            PathNode& neighbour = mNodes[size_t(n.x + n.y * mWidth)];
            if (!IsShorter(neighbour, *current) || !IsPromising(*current))
                continue;
            mPaths.push_back({n, current->mPath});
            neighbour.mPath = int32_t(mPaths.size() - 1);
            neighbour.mLength = current->mLength + 1;
            neighbour.mVisited = true;
            bool toward = false;
            switch (i) {
            case 0: toward = mGoal.y < c.y; break;
            case 1: toward = mGoal.y > c.y; break;
            case 2: toward = mGoal.x > c.x; break;
            case 3: toward = mGoal.x < c.x; break;
            case 4: toward = mGoal.x < c.x || mGoal.y < c.y; break;
            case 5: toward = mGoal.x > c.x || mGoal.y > c.y; break;
            }
            if (toward)
                pushFront(n);
            else
                pushBack(n);
        }
    }

    const PathNode& goal = mNodes[size_t(mGoal.x + mGoal.y * mWidth)];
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
            if (!best || node.mScore < best->mScore)   // the first of equal scores stays
                best = &node;
        }
    if (best)
        AppendPath(*best, cells);
}
