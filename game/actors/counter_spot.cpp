// The counter spots as customers and visitors take and give them up.
#include "game/actors/floor_grid.h"
#include "game/actors/tile_actor.h"

// Sends an actor to the nearest free counter spot, or off to the leave cell; the caller's spot
// keeps the chosen index between calls and is set back to -1 on leaving.
void FRTileActor::GoToCounterSpot(int& spot) {
    FloorGrid* grid = mWalker.mGrid;
    if (!grid || grid->IsCounterSpot(mWalker.mPosition.x, mWalker.mPosition.y))
        return;
    if (spot >= 0)
        grid->AddCounterUse(spot);
    spot = grid->NearestFreeCounter(mWalker.CurrentPoint());
    grid->AddCounterUse(spot);
    const CellPos cell = grid->GetCounterSpot(spot);
    WalkTo(cell.x, cell.y, false);
}

void FRTileActor::LeaveCounterSpot(int& spot) {
    if (FloorGrid* grid = mWalker.mGrid; grid && spot >= 0) {
        grid->AddCounterUse(spot);
        spot = -1;
    }
    WalkTo(kLeaveCell.x, kLeaveCell.y, false);
}
