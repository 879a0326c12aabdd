// The shop floor: 19 x 17 isometric cells plus the back row outside, with the shop's fixed spots
// (doors, counters, drop spots), the obstacle layout and the step rules walkers ask about.
#pragma once
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "game/actors/cell_pos.h"
#include "game/actors/floor_cell.h"
#include "platform/random/crt_random.h"

#include <cstdint>
#include <vector>

constexpr int kFloorWidth = 19;
constexpr int kFloorHeight = 17;
constexpr int kFloorCells = kFloorWidth * kFloorHeight;
constexpr int kBackRowCells = 20;

// The shop's fixed cells.
constexpr CellPos kFirstStartCell{0, -1};
constexpr CellPos kLeaveCell{17, -1};
constexpr CellPos kSecondStartCell{19, -1};
constexpr CellPos kDoorOutside{16, -1};
constexpr CellPos kEntrance{1, 7};
constexpr CellPos kExit{1, 8};
constexpr CellPos kExitOutside{17, -1};

class FloorGrid {
public:
    FloorGrid();

    static bool IsOnFloor(int x, int y) { return x >= 0 && x < kFloorWidth && y >= 0 && y < kFloorHeight; }
    static bool IsInBackRow(int x, int y) { return y < 0 && x >= 0 && x < kBackRowCells; }
    static bool IsOnGrid(int x, int y) { return IsOnFloor(x, y) || IsInBackRow(x, y); }

    // Floor cell x * 17 + y, or back-row cell x when y < 0. A cell off both is logged and
    // answered by a blank scratch cell, so a stray address never reaches other memory.
    FloorCell& CellAt(int x, int y);
    const FloorCell& CellAt(int x, int y) const { return const_cast<FloorGrid*>(this)->CellAt(x, y); }
    TVec2 CellDelta(int fromX, int fromY, int toX, int toY) const;

    // blocked[x + y * 19] = whether floor cell (x, y) is blocked for the layer.
    void BlockedCells(WalkLayer layer, uint8_t* blocked) const;
    bool IsStepAllowed(int fromX, int fromY, int toX, int toY) const;
    CellPos NearestFreeCell(const TVec2& point, WalkLayer layer) const;
    CellPos RandomFreeCell(tw::platform::RandGenerator& random) const;
    CellPos RandomDropSpot(tw::platform::RandGenerator& random) const;
    bool IsDropSpot(int x, int y) const;
    bool IsCounterSpot(int x, int y) const;
    bool IsDoorwaySpot(int x, int y) const;
    int FindBlockedKeySpot() const;  // index into the key spots, -1 when all are clear
    bool KeySpotBlocked() const { return FindBlockedKeySpot() >= 0; }

    int NearestFreeCounter(const TVec2& point) const;
    int LeastBusyCounter() const;
    CellPos GetCounterSpot(int index) const { return mCounterSpots[index & 3]; }
    CellPos GetDropSpot(int index) const { return mDropSpots[index]; }
    void AddCounterUse(int index) { ++mCounterUse[index & 3]; }

    void ClearMarks();
    // Reads a column-by-column table of 323 numbers; non-zero marks an obstacle.
    void LoadLayout(const TString& fileName);
    void StampObstacle(int x, int y, const std::vector<bool>& mask, int extentX, int extentY, int behindDepth);

private:
    void MarkIfOnGrid(int x, int y, bool fixedD);

    FloorCell mFloor[kFloorCells];
    FloorCell mBackRow[kBackRowCells];
    CellPos mCounterSpots[4];
    int32_t mCounterUse[4] = {0, 0, 0, 0};
    CellPos mDropSpots[6];
    FloorCell mScratch;
};
