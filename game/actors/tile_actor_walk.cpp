// Path planning through the back row, the doors and the floor, and the walker's per-tick walk.
#include "game/actors/tile_actor.h"
#include "engine/graphics/animated_sprite.h"
#include "game/actors/floor_grid.h"
#include "game/actors/path_finder.h"
#include "game/core/shop_world.h"

#include <algorithm>

namespace {
// Turns a wish to reach a cell into queued waypoints and walks them tick by tick. PlanPath splits
// the way into back row, door and floor stretches, and the floor stretches go to the PathFinder.
// UpdateWalk takes the next waypoint only when the current step is over and the actor is not held.
// The visitor limit is tested when an entry is planned and again at the door, because the shop can
// fill up during the walk.
constexpr int kMaxVisitorsInside = 5;
constexpr float kIdleAfterStop = 10.0f;
}  // namespace

void FRTileActor::WalkTo(int x, int y, bool inFront) {
    // A step under way ends on mNext, so planning starts there. A path added at the back starts
    // where the queued moves end, so the two join up.
    CellPos start = mWalker.mNext;
    CellPos queued;
    if (!inFront && LastQueuedCell(queued))
        start = queued;
    std::vector<CellPos> cells;
    PlanPath(start, {x, y}, cells);
    if (inFront) {
        // Each insert goes to the very front, so the cells are taken last to first: for A, B, C
        // the queue grows as C, then B C, then A B C.
        for (auto it = cells.rbegin(); it != cells.rend(); ++it)
            mPath.insert(mPath.begin(), Waypoint(kWaypointMove, it->x, it->y, nullptr));
    } else {
        for (const CellPos& cell : cells)
            mPath.emplace_back(kWaypointMove, cell.x, cell.y, nullptr);
    }
}

void FRTileActor::PlanBackRowWalk(CellPos from, CellPos to, std::vector<CellPos>& cells) {
    // From cell 19 the plan is the single cell 18, whatever the target.
    if (from.x == kBackRowCells - 1) {
        cells.push_back({kBackRowCells - 2, -1});
        return;
    }
    // The back row ends at cell 19; a target beyond it stops there.
    const int last = std::min(to.x, kBackRowCells - 1);
    // Walks only towards higher x: from 15 to 18 it adds 16, 17 and 18. A target at or below
    // from.x adds nothing.
    for (int x = from.x; x < last;)
        cells.push_back({++x, -1});
}

void FRTileActor::PlanPath(CellPos from, CellPos to, std::vector<CellPos>& cells) {
    const bool fromBack = from.y < 0, toBack = to.y < 0;
    if (fromBack && toBack) {
        PlanBackRowWalk(from, to, cells);
    } else if (fromBack) {
        // With five visitors inside the plan ends outside the door. Without a world there is no
        // limit.
        if (!mWorld || mWorld->CountVisitors() < kMaxVisitorsInside) {
            PlanBackRowWalk(from, kDoorOutside, cells);
            cells.push_back(kEntrance);
            PlanGridPath(kEntrance, to, cells);
        } else {
            PlanBackRowWalk(from, {kDoorOutside.x, -1}, cells);
        }
    } else if (toBack) {
        PlanGridPath(from, kExit, cells);
        cells.push_back(kExitOutside);
        PlanBackRowWalk(kExitOutside, to, cells);
    } else {
        PlanGridPath(from, to, cells);
    }
}

void FRTileActor::PlanGridPath(CellPos from, CellPos to, std::vector<CellPos>& cells) {
    FloorGrid* grid = mWalker.mGrid;
    if (!grid)
        return;
    // The finder is kept between calls, so size, start, goal and walls are all set anew each time.
    thread_local PathFinder finder;
    finder.Resize(kFloorWidth, kFloorHeight);
    finder.SetStart(from);
    finder.SetGoal(to);
    const CellPos self = mWalker.mPosition;
    uint8_t walls[kFloorCells];
    grid->BlockedCells(mWalker.mLayer, walls);
    for (uint8_t& cell : walls)
        cell = cell ? kAllWalls : 0;
    if (FloorGrid::IsOnFloor(self.x, self.y)) {
        // The walker's own cell is open except at the edges of the floor.
        uint8_t own = 0;
        if (self.x == 0)
            own |= kWallLeft;
        if (self.x == kFloorWidth - 1)
            own |= kWallRight;
        if (self.y == 0)
            own |= kWallUp;
        if (self.y == kFloorHeight - 1)
            own |= kWallDown;
        if (self.x == 0 || self.y == 0)
            own |= kWallBackDiag;
        if (self.x == kFloorWidth - 1 || self.y == kFloorHeight - 1)
            own |= kWallFrontDiag;
        // Replaces the blocked flag of the cell the actor stands on, which could wall it in at the
        // start. At (0, 0) own holds the left, up and back diagonal walls; away from the edges it
        // is 0.
        walls[self.x + self.y * kFloorWidth] = own;
    }
    finder.SetAllWalls(walls);
    // Must follow SetAllWalls, which sets the whole map. An actor already on the entrance is
    // spared, so it can still walk off it.
    if (mWorld && mWorld->IsShiftOver() && self != kEntrance)
        finder.SetWalls(kEntrance.x, kEntrance.y, kAllWalls);  // nobody comes in after closing
    finder.Search(cells);
}

void FRTileActor::UpdateWalk() {
    if (!mWalker.mGrid)
        return;
    mWalker.Advance(1.0f);
    SetSpritePosition(mWalker.CurrentPoint() - mDrawOffset);
    mDepthDirty = true;
    FRActor::Update();
    if (!mWalker.IsStepOver() || mHeld)
        return;

    Waypoint waypoint;
    if (!PopWaypoint(waypoint))
        return;
    if (waypoint.mKind == kWaypointAction) {
        // The waypoint has left the queue by now, so OnArrive sees only what comes after it.
        OnArrive(waypoint.mTarget, waypoint.mX, waypoint.mY);
        mWalker.Idle(kIdleAfterStop);
        return;
    }
    if (waypoint.mKind != kWaypointMove)
        return;

    const CellPos position = mWalker.mPosition;
    const CellPos target{waypoint.mX, waypoint.mY};
    const Facing facing = FacingOf(mWalker.mGrid->CellDelta(position.x, position.y, target.x, target.y));
    const int clockwise = TurnStepsClockwise(mWalker.mFacing, facing);
    const int counter = TurnStepsCounterClockwise(mWalker.mFacing, facing);
    // A facing one turn away needs no turn of its own. Otherwise the shorter way round is taken,
    // and equal counts go counter-clockwise.
    if (clockwise > 1 && counter > 1) {
        const float idle = mKind == ActorKind::Keeper ? 1.0f : 8.0f;
        if (clockwise < counter)
            mWalker.TurnClockwise(idle);
        else
            mWalker.TurnCounterClockwise(idle);
        // Put back so that the same cell is tried again after the turn; otherwise it would be
        // skipped.
        mPath.insert(mPath.begin(), waypoint);
        return;
    }

    bool refused = false;
    if (target == kEntrance && (position == kDoorOutside || position == CellPos{18, -1}))
        refused =
            mWorld && (mWorld->CountVisitors() >= kMaxVisitorsInside || mWorld->IsShiftOver() || !mWorld->IsDoorOpen());
    else if (target == kExitOutside && position == kExit)
        refused = mWorld && !mWorld->IsDoorOpen();
    // The rest of the queue leads on through the door, so it is dropped whole.
    if (refused) {
        mPath.clear();
        mWalker.Idle(kIdleAfterStop);
        return;
    }

    // A walker whose cell is refused gives up its path. About one time in ten it takes a random
    // step, otherwise it waits; without a world it just waits.
    if (!mWalker.BeginStep(target.x, target.y, true)) {
        mPath.clear();
        if (mWorld && mWorld->Rand() % 10 == 0)
            mWalker.StepRandom(mWorld->GetRandom());
        else
            mWalker.Idle(kIdleAfterStop);
        return;
    }
    // A customer who steps into a mess is put out by it.
    if (mKind == ActorKind::Customer && mWalker.mGrid->CellAt(target.x, target.y).mMess)
        if (auto* customer = dynamic_cast<FRCustomer*>(this))
            customer->SetMood(customer->GetMood() / 1000.0f - 0.15f);
}
