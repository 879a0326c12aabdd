// Construction, copying, depth, drawing and cell bookkeeping of a walking floor actor.
#include "game/actors/tile_actor.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/texture.h"
#include "engine/core/log.h"
#include "game/actors/floor_grid.h"
#include "game/core/shop_world.h"

// Keeps a walking actor, the cell it holds on the floor and its waypoint queue in step. The held
// cell is the walker's mNext, so copying, placing and releasing all work on the mark of that cell.
// Waypoints join the queue at either end and leave it from the front. Drawing starts from the
// walker's current point, and the sprite sits at that point less mDrawOffset.
FRTileActor::FRTileActor() = default;

FRTileActor::FRTileActor(FloorGrid* grid, WalkLayer layer, float speed, ShopWorld* world, int startX, int startY,
                         bool secondStart)
    : FRActor(world, TString(), false), mWalker(grid, this, layer, speed, startX, startY, secondStart) {
    mKind = ActorKind::TileActor;
    if (world)
        mShadow = world->GetAssets().GetTexture(TString("images/shadow"));
}

FRTileActor::FRTileActor(const FRTileActor& other)
    : FRActor(other), mWalker(other.mWalker), mPath(other.mPath), mShadow(other.mShadow), mHeld(other.mHeld) {
    AdoptWalker(other);
}

FRTileActor& FRTileActor::operator=(const FRTileActor& other) {
    if (this == &other)
        return *this;
    FRActor::operator=(other);
    mWalker = other.mWalker;
    mPath = other.mPath;
    mShadow = other.mShadow;
    mHeld = other.mHeld;
    // Comes after the walker is copied, because it reads the copied owner and cell.
    AdoptWalker(other);
    return *this;
}

FRTileActor::~FRTileActor() {
    mShadow.reset();
    mPath.clear();
}

void FRTileActor::AdoptWalker(const FRTileActor& other) {
    // A walker copied from a temporary would otherwise name the temporary as its owner, and a
    // visitor's cell would keep pointing at it after it is gone.
    if (mWalker.mOwner == &other)
        mWalker.mOwner = this;
    // Only a cell that names the source changes hands; another actor's mark stays. From then on
    // the cell names the copy, even if the source lives on.
    FloorGrid* grid = mWalker.mGrid;
    if (grid && FloorGrid::IsOnGrid(mWalker.mNext.x, mWalker.mNext.y)) {
        FloorCell& cell = grid->CellAt(mWalker.mNext.x, mWalker.mNext.y);
        if (cell.mOccupant == &other)
            cell.mOccupant = this;
    }
}

void FRTileActor::RefreshDepth() {
    if (!mDepthDirty)
        return;
    // Adding the offset back gives the walker's own y. With the walker at 200 and an offset of 12
    // the sprite is at 188, and the depth is 188 + 12 = 200.
    mDepth = SpritePosition().y + mDrawOffset.y;
    mDepthDirty = false;
}

void FRTileActor::Draw() {
    DrawSprites();
    DrawParticles();
}

bool FRTileActor::IsOnDoorwaySpot() const {
    // Goes by mNext, so an actor still stepping onto the spot already counts as on it.
    return mWalker.mGrid && mWalker.mGrid->IsDoorwaySpot(mWalker.mNext.x, mWalker.mNext.y);
}

void FRTileActor::ReleaseCell() {
    if (mWalker.mGrid && FloorGrid::IsOnGrid(mWalker.mNext.x, mWalker.mNext.y))
        mWalker.mGrid->CellAt(mWalker.mNext.x, mWalker.mNext.y).Unmark(mWalker.mLayer, mWalker.mOwner);
}

void FRTileActor::DrawShadow() {
    if (!IsEnabled() || !mShadow)
        return;
    const TVec2 at = SpritePosition() + mDrawOffset + (mWorld ? mWorld->GetViewOffset() : TVec2());
    mShadow->DrawAt(at.x, at.y, 0.5f, 1.1f, 0.0f, 0);
}

bool FRTileActor::PlaceOnCell(int x, int y) {
    if (!mWalker.mGrid) {
        LogPrintf("FRTileActor::PlaceOnCell: the actor has no floor to stand on");
        return false;
    }
    if (!FloorGrid::IsOnGrid(x, y)) {
        LogPrintf("FRTileActor::PlaceOnCell: cell (%d, %d) is off the floor", x, y);
        return false;
    }
    // The actor's own mark goes first, so that it is not in the way when the new cell is the one
    // it already holds.
    ReleaseCell();
    const bool placed = mWalker.BeginStep(x, y, false);
    if (!placed && FloorGrid::IsOnGrid(mWalker.mNext.x, mWalker.mNext.y))
        mWalker.mGrid->CellAt(mWalker.mNext.x, mWalker.mNext.y)
            .Mark(mWalker.mLayer, mWalker.mOwner);  // keep its old cell
    // Runs whether or not the cell was granted. The queue goes as well, since its waypoints were
    // planned from the old place.
    mWalker.FinishStep();
    mPath.clear();
    return placed;
}

void FRTileActor::PlaceNear(const TVec2& point) {
    if (!mWalker.mGrid)
        return;
    // PlaceOnCell checks the answer again, so a cell off the grid leaves the actor where it
    // stands.
    const CellPos cell = mWalker.mGrid->NearestFreeCell(point, mWalker.mLayer);
    PlaceOnCell(cell.x, cell.y);
}

void FRTileActor::AddWaypoint(int kind, int x, int y, FRActor* target, bool inFront) {
    const Waypoint waypoint(kind, x, y, target);
    // Waypoints added in front one by one come out in reverse: adding A and then B runs B first.
    if (inFront)
        mPath.insert(mPath.begin(), waypoint);
    else
        mPath.push_back(waypoint);
}

void FRTileActor::ForgetTarget(const FRActor* actor) {
    // The waypoint stays queued with a null target, so OnArrive can be called with null.
    for (Waypoint& waypoint : mPath)
        if (waypoint.mTarget == actor)
            waypoint.mTarget = nullptr;
}

bool FRTileActor::LastQueuedCell(CellPos& cell) const {
    // Actions are passed over, so this is the cell where the queued walk ends. With no move
    // queued, cell is left untouched.
    for (auto it = mPath.rbegin(); it != mPath.rend(); ++it)
        if (it->mKind == kWaypointMove) {
            cell = {it->mX, it->mY};
            return true;
        }
    return false;
}

bool FRTileActor::PopWaypoint(Waypoint& waypoint) {
    if (mPath.empty())
        return false;
    waypoint = mPath.front();
    mPath.erase(mPath.begin());
    return true;
}

std::vector<Waypoint> SelectTargetWaypoints(const std::vector<Waypoint>& path) {
    std::vector<Waypoint> actions;
    for (const Waypoint& waypoint : path)
        if (waypoint.mKind == kWaypointAction)
            actions.push_back(waypoint);
    return actions;
}

void FRTileActor::DrawWhereWalked() {
    SetSpritePosition(mWalker.CurrentPoint() - mDrawOffset);
    DrawSprites();
    if (mWorld && mWorld->mFocusActor == this)
        DrawHighlighted();
    DrawParticles();
}
