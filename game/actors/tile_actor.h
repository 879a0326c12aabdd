// A floor actor that walks: its walker, its queue of waypoints, its shadow and the held flag,
// with path planning through the back row and the doors and the per-tick walk.
#pragma once
#include "game/actors/actor.h"
#include "game/actors/floor_walker.h"
#include "game/actors/waypoint.h"

#include <vector>

class FRTileActor : public FRActor {
public:
    FRTileActor();
    FRTileActor(FloorGrid* grid, WalkLayer layer, float speed, ShopWorld* world, int startX, int startY,
                bool secondStart);
    // Copies keep their own walker: the copy, not the source, owns the walker and its mark.
    FRTileActor(const FRTileActor& other);
    FRTileActor& operator=(const FRTileActor& other);
    ~FRTileActor() override;

    void RefreshDepth() override;
    void Draw() override;

    void SetSpeed(float speed) { mWalker.mSpeed = speed; }
    CellPos GetPositionCell() const { return mWalker.mPosition; }
    CellPos GetOccupiedCell() const { return mWalker.mNext; }
    bool IsInBackRow() const { return mWalker.mPosition.y < 0 && mWalker.mNext.y < 0; }
    bool IsOnDoorwaySpot() const;
    std::vector<Waypoint>& GetPath() { return mPath; }
    const FloorWalker& GetWalker() const { return mWalker; }
    FloorWalker& GetWalker() { return mWalker; }
    void ReleaseCell();
    bool IsStopped() const { return mHeld || (mWalker.IsStepOver() && mPath.empty()); }
    void SetHeld(bool held) { mHeld = held; }
    void DrawShadow();

    void WalkTo(int x, int y, bool inFront);
    void UpdateWalk();
    void Step(float ticks) { mWalker.Idle(ticks); }
    // Puts the actor on a cell at once; a cell off the floor and back row is refused.
    bool PlaceOnCell(int x, int y);
    void PlaceNear(const TVec2& point);
    void AddWaypoint(int kind, int x, int y, FRActor* target, bool inFront);
    void ClearPath() { mPath.clear(); }
    void ClearWaypoints() { mPath.clear(); }
    void ForgetTarget(const FRActor* actor);
    bool LastQueuedCell(CellPos& cell) const;
    bool PopWaypoint(Waypoint& waypoint);

    void PlanPath(CellPos from, CellPos to, std::vector<CellPos>& cells);
    void PlanGridPath(CellPos from, CellPos to, std::vector<CellPos>& cells);
    static void PlanBackRowWalk(CellPos from, CellPos to, std::vector<CellPos>& cells);

protected:
    void AdoptWalker(const FRTileActor& other);
    // The counter spot routine of customers and visitors: the spot held before and the new one
    // each count one more use, and the walker heads for the nearest free (else least busy) spot;
    // leaving forgets the spot and walks out of the shop.
    void GoToCounterSpot(int& spot);
    void LeaveCounterSpot(int& spot);
    // A walker's picture where its walk has got to, lit while under the mouse, with its particles.
    void DrawWhereWalked();

    FloorWalker mWalker;
    std::vector<Waypoint> mPath;
    std::shared_ptr<TTexture> mShadow;
    bool mHeld = false;
};

// The action waypoints of a path, in order (the keeper's task queue).
std::vector<Waypoint> SelectTargetWaypoints(const std::vector<Waypoint>& path);
