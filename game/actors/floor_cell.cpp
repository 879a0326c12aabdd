// Cell occupancy by walk layer and the blocking rules between layers.
#include "game/actors/floor_cell.h"

int FloorCell::LayerBits() const
{
    int bits = 0;
    if (mOccupant)
        bits |= kLayerVisitor;
    if (mKeeper)
        bits |= kLayerKeeper;
    if (mStorePet)
        bits |= kLayerStorePet;
    if (mEscapee)
        bits |= kLayerEscapee;
    if (mCleanBot)
        bits |= kLayerCleanBot;
    if (mMess)
        bits |= kLayerMess;
    if (mObstacle)
        bits |= kLayerObstacle;
    return bits;
}

bool FloorCell::IsBlocked(WalkLayer layer) const
{
    if (layer == 0)
        return false;
    if (mFixedA && layer != kLayerKeeper)
        return true;
    if (mFixedB && (layer == kLayerKeeper || layer == kLayerStorePet))
        return true;
    if (mFixedC && layer == kLayerKeeper)
        return true;
    if (mFixedD && layer == kLayerEscapee)
        return true;
    int mask = 0;
    switch (layer) {
    case kLayerVisitor: mask = 0x71; break;
    case kLayerKeeper: mask = 0x12; break;
    case kLayerStorePet: mask = 0x34; break;
    case kLayerMess: mask = 0x18; break;
    case kLayerObstacle: mask = 0x7f; break;
    case kLayerEscapee: mask = 0x35; break;
    case kLayerCleanBot: mask = 0x51; break;
    default: return false;
    }
    return (LayerBits() & mask) != 0;
}

void FloorCell::Mark(WalkLayer layer, FRActor* actor)
{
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

void FloorCell::Unmark(WalkLayer layer, FRActor* actor)
{
    switch (layer) {
    case kLayerVisitor:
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
