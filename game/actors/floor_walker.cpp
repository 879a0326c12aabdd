// Timed steps between cells, turning, idling and the random step of a floor walker.
#include "game/actors/floor_walker.h"
#include "engine/sound/sound.h"
#include "game/actors/floor_grid.h"
#include "game/core/sound_groups.h"

// Moves an actor between cells in timed steps and keeps its mark on the grid. BeginStep checks the
// target, moves the mark there at once and sets the step's vector and duration; Advance runs the
// clock and makes the target the position when time is up. Idling and turning use the same clock
// with a zero vector. Facing comes from the screen vector: a sideways part of more than half the
// vertical one picks a left or right facing, so (50, 17) is right-down and (0, 34) down.
Facing FacingOf(const TVec2& v) {
    using enum Facing;
    if (v.y >= 0) {
        if (v.x < -0.5f * v.y)
            return kLeftDown;
        if (v.x > 0.5f * v.y)
            return kRightDown;
        return kDown;
    }
    if (v.x < 0.5f * v.y)
        return kLeftUp;
    if (v.x > -0.5f * v.y)
        return kRightUp;
    return kUp;
}

// Gives 0 for equal facings, and ends only if turning clockwise eventually reaches the target
// facing.
int TurnStepsClockwise(Facing from, Facing to) {
    int steps = 0;
    for (; from != to; from = TurnedClockwise(from))
        ++steps;
    return steps;
}

int TurnStepsCounterClockwise(Facing from, Facing to) {
    int steps = 0;
    for (; from != to; from = TurnedCounterClockwise(from))
        ++steps;
    return steps;
}

FloorWalker::FloorWalker(FloorGrid* grid, FRActor* owner, WalkLayer layer, float speed, int startX, int startY,
                         bool secondStart)
    : mGrid(grid), mOwner(owner), mLayer(layer), mSpeed(speed) {
    // A negative coordinate selects a back-row start. The cell is not marked here; the first
    // BeginStep or Idle does that.
    if (startX >= 0 && startY >= 0)
        mPosition = {startX, startY};
    else
        mPosition = secondStart ? kSecondStartCell : kFirstStartCell;
    mNext = mPosition;
    if (mGrid)
        mStartPoint = mGrid->CellAt(mPosition.x, mPosition.y).mPoint;
    mFacing = FacingOf(TVec2());
}

void FloorWalker::Advance(float dt) {
    if (mDuration <= mElapsed) {
        // Reset only when a whole call passes with no step running, so the distance adds up over
        // steps that follow each other directly.
        mWalked = 0;
        return;
    }
    mElapsed += dt;
    mWalked += dt * mStepVector.Length() / mDuration;
    if (mDuration <= mElapsed) {
        mPosition = mNext;
        mStartPoint = mGrid->CellAt(mPosition.x, mPosition.y).mPoint;
    }
}

TVec2 FloorWalker::CurrentPoint() const {
    if (mDuration <= mElapsed)
        return mStartPoint;
    return mStartPoint + mStepVector * (mElapsed / mDuration);
}

void FloorWalker::FinishStep() {
    mElapsed = mDuration;
    mPosition = mNext;
    if (mGrid)
        mStartPoint = mGrid->CellAt(mPosition.x, mPosition.y).mPoint;
}

namespace {
bool IsDoorPassage(const CellPos& a, const CellPos& b) {
    auto link = [&](const CellPos& p, const CellPos& q) { return (a == p && b == q) || (a == q && b == p); };
    return link(kEntrance, kDoorOutside) || link(kExit, kExitOutside);
}
}  // namespace

// Call this only once the previous step is over: until then mPosition is still the old cell while
// the mark is already on mNext, and that mark would be left behind.
bool FloorWalker::BeginStep(int x, int y, bool checkNeighbours) {
    if (!mGrid || !FloorGrid::IsOnGrid(x, y))
        return false;
    const CellPos target{x, y};
    FloorCell& cell = mGrid->CellAt(x, y);
    // The walker's own mark may block its layer, so its current cell is exempt.
    if (target != mPosition && cell.IsBlocked(mLayer))
        return false;
    if (checkNeighbours && !mGrid->IsStepAllowed(mPosition.x, mPosition.y, x, y))
        return false;
    if (IsDoorPassage(mPosition, target)) {
        if (std::shared_ptr<TSound> sound = TSound::Get("audio/sfx/customer_enters_shop.ogg", true, kEffectsGroup))
            sound->Play(false);
    }
    // Releasing must come before marking: when the target is the current cell, the reverse order
    // would erase the new mark.
    ReleaseMark();
    cell.Mark(mLayer, mOwner);
    mNext = target;
    mStepVector = mGrid->CellDelta(mPosition.x, mPosition.y, x, y);
    mElapsed = 0;
    // A step of (50, 17) is about 52.8 pixels long, so speed 2 takes 26.4 ticks, and 79.2 onto a
    // mess.
    mDuration = mSpeed > 0 ? mStepVector.Length() / mSpeed : 0.0f;
    if (cell.mMess)
        mDuration *= 3.0f;
    mStartPoint = mGrid->CellAt(mPosition.x, mPosition.y).mPoint;
    if (target != mPosition)
        mFacing = FacingOf(mStepVector);
    // A walker without speed arrives at once; a step with no time left would never move its
    // position, and its next step would release the old cell and leave the mark here behind.
    if (mDuration <= 0)
        FinishStep();
    return true;
}

void FloorWalker::ReleaseMark() {
    if (mGrid && FloorGrid::IsOnGrid(mPosition.x, mPosition.y))
        mGrid->CellAt(mPosition.x, mPosition.y).Unmark(mLayer, mOwner);
}

// Waiting is a step to the same cell, so IsStepOver turns true after the given ticks. The cell is
// marked again, which also covers a walker that had no mark yet.
void FloorWalker::Idle(float ticks) {
    if (!mGrid)
        return;
    FloorCell& cell = mGrid->CellAt(mPosition.x, mPosition.y);
    cell.Unmark(mLayer, mOwner);
    cell.Mark(mLayer, mOwner);
    mNext = mPosition;
    mStepVector = TVec2();
    mElapsed = 0;
    mStartPoint = cell.mPoint;
    mDuration = ticks;
}

void FloorWalker::TurnClockwise(float ticks) {
    mFacing = TurnedClockwise(mFacing);
    Idle(ticks);
}

void FloorWalker::TurnCounterClockwise(float ticks) {
    mFacing = TurnedCounterClockwise(mFacing);
    Idle(ticks);
}

void FloorWalker::StepRandom(tw::platform::RandGenerator& random) {
    if (mPosition.y < 0) {
        Idle(10);
        return;
    }
    // The two missing diagonals, (1, -1) and (-1, 1), would move straight sideways on screen.
    static const CellPos kDirections[6] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}, {1, 1}, {-1, -1}};
    // Only the starting direction is random; the others are tried in table order until one is
    // unblocked.
    const int first = random.Next() % 6;
    for (int i = 0; i < 6; ++i) {
        const CellPos& d = kDirections[(first + i) % 6];
        const int x = mPosition.x + d.x, y = mPosition.y + d.y;
        if (!FloorGrid::IsOnFloor(x, y) || mGrid->CellAt(x, y).IsBlocked(mLayer))
            continue;  // back-row cells count but are never stepped to at random
        if (BeginStep(x, y, true))
            return;
        break;
    }
    Idle(10);
}
