// Cell occupancy by walk layer and the blocking rules between layers.
#include "game/actors/floor_cell.h"

// Keeps a cell's marks, one per walk layer, which LayerBits gathers for IsBlocked; the visitor
// layer stores a pointer to its holder, the other layers a plain flag that does not count how
// often it was set.
void FloorCell::Mark(WalkLayer layer, FRActor* actor) {
    switch (layer) {
    case kLayerVisitor: mOccupant = actor; break;
    case kLayerKeeper: mKeeper = true; break;
    case kLayerStorePet: mStorePet = true; break;
    case kLayerMess: mMess = true; break;
    case kLayerObstacle: mObstacle = true; break;
    case kLayerEscapee: mEscapee = true; break;
    case kLayerCleanBot: mCleanBot = true; break;
    default: break;
    }
}

void FloorCell::Unmark(WalkLayer layer, FRActor* actor) {
    switch (layer) {
    case kLayerVisitor:
        // A visitor who leaves after someone else was marked here must not wipe the newcomer's
        // mark.
        if (mOccupant == actor)
            mOccupant = nullptr;
        break;
    case kLayerKeeper: mKeeper = false; break;
    case kLayerStorePet: mStorePet = false; break;
    case kLayerMess: mMess = false; break;
    case kLayerObstacle: mObstacle = false; break;
    case kLayerEscapee: mEscapee = false; break;
    case kLayerCleanBot: mCleanBot = false; break;
    default: break;
    }
}
