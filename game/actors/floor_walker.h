// The walking part of a floor actor: one timed step at a time between two cells, its facing,
// and the cell mark it holds in its walk layer.
#pragma once
#include "engine/core/vec.h"
#include "game/actors/cell_pos.h"
#include "game/actors/facing_table.h"
#include "game/actors/floor_cell.h"
#include "platform/random/crt_random.h"

class FloorGrid;
class FRActor;

// The facing of a step along a vector on screen; standing still faces down.
Facing FacingOf(const TVec2& vector);
int TurnStepsClockwise(Facing from, Facing to);
int TurnStepsCounterClockwise(Facing from, Facing to);

class FloorWalker {
public:
    FloorWalker() = default;
    FloorWalker(FloorGrid* grid, FRActor* owner, WalkLayer layer, float speed, int startX, int startY,
                bool secondStart);

    void Advance(float dt);
    TVec2 CurrentPoint() const;
    void FinishStep();
    // Starts a step to (x, y); false when the cell is taken, off the grid, or (with the
    // neighbour check) not a step away.
    bool BeginStep(int x, int y, bool checkNeighbours);
    void Idle(float ticks);
    void TurnClockwise(float ticks);
    void TurnCounterClockwise(float ticks);
    void StepRandom(tw::platform::RandGenerator& random);

    bool IsStepOver() const { return mDuration <= mElapsed; }
    void ReleaseMark();

    FloorGrid* mGrid = nullptr;
    FRActor* mOwner = nullptr;
    WalkLayer mLayer = 0;
    float mSpeed = 0;
    CellPos mPosition;
    CellPos mNext;
    TVec2 mStartPoint;
    TVec2 mStepVector;
    float mElapsed = 0;
    float mDuration = 0;
    float mWalked = 0;
    Facing mFacing = Facing::kRightDown;
};
