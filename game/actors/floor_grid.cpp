// Floor geometry, fixed spots, the obstacle layout reader and the occupancy queries of the grid.
#include "game/actors/floor_grid.h"
#include "engine/core/file.h"
#include "engine/core/log.h"
#include "game/core/word_list.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

// Places the shop's cells on screen, holds their fixed and obstacle flags, and tells walkers which
// cells are free, near or one step away. The constructor computes the points first, then shifts
// the counter points, sets the fixed flags and finally reads the obstacle layout. Later queries
// combine those flags with the marks walkers leave in the cells they get from CellAt. Floor cells
// are stored column by column, so cell (x, y) is entry x * 17 + y.
const TVec2 kFloorOrigin(653.5f, 190.27f);
// On screen, a cell along x lies 50 left and 17 down, a cell along y 50 right and 17 down; (1, 1)
// is therefore straight below (0, 0), by 34.
const TVec2 kAlongX(-50.0f, 17.0f);
const TVec2 kAlongY(50.0f, 17.0f);

// Key cells of the doorway: while one of them is taken the door stays busy.
const CellPos kKeySpots[] = {{16, -1}, {17, -1}, {1, 7}, {1, 8}, {2, 7}, {2, 8}, {18, -1}};

const char kNotNumber[] = "is not a number";
const char kOutOfRange[] = "is out of range";

// Why a layout token is not a plain whole number, or null when it is one.
const char* RefuseToken(const std::string& token) {
    // A sign with no digits after it is refused as no number.
    size_t i = (token[0] == '-' || token[0] == '+') ? 1 : 0;
    if (i == token.size())
        return kNotNumber;
    for (; i < token.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(token[i])))
            return kNotNumber;
    // strtol reports overflow through errno but does not clear it on success, so a stale ERANGE
    // would refuse a good value. The INT limits are tested as well because long may be wider than
    // int.
    errno = 0;
    const long value = std::strtol(token.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return kOutOfRange;
    return nullptr;
}

}  // namespace

FloorGrid::FloorGrid() {
    for (int x = 0; x < kFloorWidth; ++x)
        for (int y = 0; y < kFloorHeight; ++y)
            mFloor[x * kFloorHeight + y].mPoint = kFloorOrigin + kAlongX * float(x) + kAlongY * float(y);
    for (int i = 0; i <= 16; ++i)
        mBackRow[i].mPoint = TVec2(159.0f, 11.0f) + kAlongY * float(i);
    // The last three cells do not follow the order of their indices: from cell 16 at (959, 283),
    // cell 18 is next at (1009, 300), cell 17 lies beyond it at (1059, 317), and cell 19 is at
    // (1059, 283).
    const TVec2 p16 = mBackRow[16].mPoint;
    mBackRow[17].mPoint = p16 + kAlongY * 2.0f;
    mBackRow[18].mPoint = p16 + kAlongY;
    mBackRow[19].mPoint = p16 + kAlongY - kAlongX;

    // The queue stands closer than the cells lie, shifted back along the counter: between the
    // water station and the pegboard's hooks every waiting customer shows whole, and the last one
    // stands clear of the station in front of its cell.
    const CellPos counters[4] = {{3, 4}, {4, 4}, {5, 4}, {6, 4}};
    // The shift grows by 0.24 of a cell per customer, so neighbours stand 38 pixels apart across
    // the screen instead of 50. Only the drawn point moves; the cell keeps its indices and its
    // marks.
    const float back[4] = {0.38f, 0.62f, 0.86f, 1.1f};
    for (int i = 0; i < 4; ++i) {
        mCounterSpots[i] = counters[i];
        CellAt(counters[i].x, counters[i].y).mPoint -= kAlongX * back[i];
    }
    const CellPos drops[6] = {{9, 0}, {10, 0}, {11, 0}, {10, 1}, {11, 1}, {12, 1}};
    for (int i = 0; i < 6; ++i)
        mDropSpots[i] = drops[i];

    // ClearMarks leaves the A, B and C flags alone, so they need setting only here, whatever
    // layout is loaded later.
    for (int x = 3; x <= 5; ++x)
        for (int y = 0; y <= 1; ++y)
            CellAt(x, y).mFixedA = true;
    CellAt(kEntrance.x, kEntrance.y).mFixedB = true;
    CellAt(kExit.x, kExit.y).mFixedB = true;
    for (const CellPos& spot : mCounterSpots)
        CellAt(spot.x, spot.y).mFixedC = true;

    ClearMarks();
    LoadLayout("layouts/obstacle_base.lay");
}

FloorCell& FloorGrid::CellAt(int x, int y) {
    if (IsOnFloor(x, y))
        return mFloor[x * kFloorHeight + y];
    if (IsInBackRow(x, y))
        return mBackRow[x];
    LogPrintf("FloorGrid::CellAt: cell (%d, %d) is off the floor", x, y);
    // Blanked on each stray call so that marks written to an earlier stray cell do not carry over.
    // Stray callers share this one cell, so a reference to it should not be kept.
    mScratch = FloorCell();
    return mScratch;
}

TVec2 FloorGrid::CellDelta(int fromX, int fromY, int toX, int toY) const {
    return CellAt(toX, toY).mPoint - CellAt(fromX, fromY).mPoint;
}

// Turns the column order of the floor into the row order of the caller's buffer, which needs room
// for 323 entries: cell (2, 3) is read from entry 37 and written to entry 59. The back row is left
// out.
void FloorGrid::BlockedCells(WalkLayer layer, uint8_t* blocked) const {
    for (int x = 0; x < kFloorWidth; ++x)
        for (int y = 0; y < kFloorHeight; ++y)
            blocked[x + y * kFloorWidth] = mFloor[x * kFloorHeight + y].IsBlocked(layer);
}

bool FloorGrid::IsStepAllowed(int fromX, int fromY, int toX, int toY) const {
    const CellPos from{fromX, fromY}, to{toX, toY};
    const CellPos backRow16{16, -1}, backRow18{18, -1};
    // The door links join cells that are far apart by index, and hold in both directions. Anything
    // else must be at most one cell away on each axis, which also admits diagonals and standing
    // still.
    auto link = [&](const CellPos& a, const CellPos& b) { return (from == a && to == b) || (from == b && to == a); };
    if (link(kEntrance, backRow16) || link(kEntrance, backRow18) || link(kExit, kExitOutside))
        return true;
    return std::abs(fromX - toX) <= 1 && std::abs(fromY - toY) <= 1;
}

CellPos FloorGrid::NearestFreeCell(const TVec2& point, WalkLayer layer) const {
    CellPos best{0, 0};
    // Also the search limit: a free cell 1200 or more pixels away is not considered. If none
    // qualifies the answer is (0, 0), which may itself be blocked.
    float bestDistance = 1200.0f;
    for (int x = 0; x < kFloorWidth; ++x)
        for (int y = 0; y < kFloorHeight; ++y) {
            const FloorCell& cell = mFloor[x * kFloorHeight + y];
            if (cell.IsBlocked(layer))
                continue;
            const float distance = (cell.mPoint - point).Length();
            if (distance < bestDistance) {
                bestDistance = distance;
                best = {x, y};
            }
        }
    return best;
}

namespace {
// Visitors, the keeper, a mess or a clean bot on the cell do not rule it out.
bool IsRandomCellFree(const FloorCell& cell) {
    return !cell.mFixedA && !cell.mFixedB && !cell.mStorePet && !cell.mObstacle && !cell.mEscapee;
}
}  // namespace

CellPos FloorGrid::RandomFreeCell(tw::platform::RandGenerator& random) const {
    bool any = false;
    for (const FloorCell& cell : mFloor)
        any = any || IsRandomCellFree(cell);
    if (!any) {
        // A damaged layout would otherwise keep drawing for ever.
        LogPrintf("FloorGrid::RandomFreeCell: no free cell on the floor");
        return {0, 0};
    }
    for (;;) {
        // Drawing y before x fixes which cells a given seed yields; swapping the two lines would
        // change them.
        const int y = random.Next() % kFloorHeight;
        const int x = random.Next() % kFloorWidth;
        if (IsRandomCellFree(mFloor[x * kFloorHeight + y]))
            return {x, y};
    }
}

CellPos FloorGrid::RandomDropSpot(tw::platform::RandGenerator& random) const { return mDropSpots[random.Next() % 6]; }

bool FloorGrid::IsDropSpot(int x, int y) const {
    for (const CellPos& spot : mDropSpots)
        if (spot == CellPos{x, y})
            return true;
    return false;
}

bool FloorGrid::IsCounterSpot(int x, int y) const {
    for (const CellPos& spot : mCounterSpots)
        if (spot == CellPos{x, y})
            return true;
    return false;
}

bool FloorGrid::IsDoorwaySpot(int x, int y) const {
    const CellPos cell{x, y};
    return cell == kLeaveCell || cell == kExit || cell == kEntrance || cell == kExitOutside;
}

int FloorGrid::FindBlockedKeySpot() const {
    for (int i = 0; i < int(std::size(kKeySpots)); ++i) {
        const FloorCell& cell = CellAt(kKeySpots[i].x, kKeySpots[i].y);
        // 0x71 covers visitors (1), obstacles (16), escapees (32) and clean bots (64); the keeper,
        // the store pet and a mess do not hold up the door.
        if (cell.mFixedA || (cell.LayerBits() & 0x71))
            return i;
    }
    return -1;
}

int FloorGrid::NearestFreeCounter(const TVec2& point) const {
    // Ten times the distance to the first counter is the limit for all four: from 20 pixels away,
    // a counter further than 200 is not chosen. The comparison below accepts equality, so the
    // first counter still qualifies at distance 0.
    float best = (CellAt(mCounterSpots[0].x, mCounterSpots[0].y).mPoint - point).Length() * 10.0f;
    int result = -1;
    for (int i = 0; i < 4; ++i) {
        const FloorCell& cell = CellAt(mCounterSpots[i].x, mCounterSpots[i].y);
        if (cell.mFixedA || (cell.LayerBits() & 0x71))
            continue;
        const float distance = (cell.mPoint - point).Length();
        if (distance <= best) {
            best = distance;
            result = i;
        }
    }
    // The fallback goes by use counts alone, so the counter it names may be occupied.
    return result >= 0 ? result : LeastBusyCounter();
}

// Counts only ever rise, so this compares use since the grid was built. Ties go to the higher
// index: counts 2, 2, 5, 5 give counter 1, and four equal counts below 9999 give counter 3.
int FloorGrid::LeastBusyCounter() const {
    const int c0 = mCounterUse[0], c1 = mCounterUse[1], c2 = mCounterUse[2];
    const int c3 = std::min(mCounterUse[3], 9999);
    if (c0 < std::min({c1, c2, c3}))
        return 0;
    if (c1 < std::min(c2, c3))
        return 1;
    if (c2 < c3)
        return 2;
    return mCounterUse[3] > 9998 ? 0 : 3;
}

void FloorGrid::ClearMarks() {
    for (FloorCell& cell : mFloor) {
        cell.mObstacle = false;
        cell.mFixedD = false;
    }
}

// Only adds obstacles; to replace a layout, call ClearMarks first.
void FloorGrid::LoadLayout(const TString& fileName) {
    TFile* file = FileOpen(fileName.CStr(), kFileReadText);
    if (!file) {
        LogPrintf("FloorGrid::LoadLayout: %s %s; the floor has no obstacles from it", fileName.CStr(),
                  DescribeReadFailure(fileName).CStr());
        return;
    }
    int applied = 0;
    std::string token;
    std::string badToken;
    const char* badWhy = nullptr;
    int badIndex = -1;
    auto apply = [&]() {
        // Runs of whitespace produce empty tokens, which must not use up a cell.
        if (token.empty() || applied >= kFloorCells)
            return;
        const char* why = RefuseToken(token);
        // Only the first bad value is kept, for a single log line after reading.
        if (badIndex < 0 && why) {
            badIndex = applied;
            badToken = token;
            badWhy = why;
        }
        // A value out of range is refused: the cell stays free.
        if (why != kOutOfRange && TString(token.c_str()).ToInt() != 0)
            mFloor[applied].mObstacle = true;  // token k is floor cell k: column by column
        // Refused values are counted too, so the ones after them keep their cells; value 19, for
        // example, is cell (1, 2).
        ++applied;
        token.clear();
    };
    const std::string text = ReadGameText(file);
    FileClose(file);
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)))
            apply();
        else
            token.push_back(c);
        if (applied >= kFloorCells)
            break;
    }
    // The last value may end with the text instead of whitespace.
    apply();
    if (badIndex >= 0)
        LogPrintf("FloorGrid::LoadLayout: %s: value %d \"%s\" %s", fileName.CStr(), badIndex, badToken.c_str(), badWhy);
    else if (applied < kFloorCells)
        LogPrintf("FloorGrid::LoadLayout: %s holds only %d of %d values", fileName.CStr(), applied, kFloorCells);
}

void FloorGrid::MarkIfOnGrid(int x, int y, bool fixedD) {
    // Stamps may reach over the edge; without this test CellAt would log each such cell.
    if (!IsOnGrid(x, y))
        return;
    FloorCell& cell = CellAt(x, y);
    if (fixedD)
        cell.mFixedD = true;
    else
        cell.mObstacle = true;
}

void FloorGrid::StampObstacle(int x, int y, const std::vector<bool>& mask, int extentX, int extentY, int behindDepth) {
    for (int dx = 0; dx < extentX; ++dx)
        for (int dy = 0; dy < extentY; ++dy) {
            // The mask is stored column by column, like the floor, and one that is too short
            // counts as empty from its end on.
            const size_t bit = size_t(dx * extentY + dy);
            if (bit >= mask.size() || !mask[bit])
                continue;
            MarkIfOnGrid(x + dx, y + dy, false);
            // Each step of (-1, -1) goes 34 pixels straight up the screen, to cells the obstacle
            // hides: a stamp on (5, 5) with depth 2 closes (4, 4) and (3, 3) to escaped pets.
            for (int t = 1; t <= behindDepth; ++t)
                MarkIfOnGrid(x + dx - t, y + dy - t, true);
        }
}
