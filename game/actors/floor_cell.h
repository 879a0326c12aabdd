// One cell of the shop floor: its screen point, who stands on it in which walk layer, and the
// fixed flags that keep some walkers off it.
#pragma once
#include "engine/core/vec.h"
#include <cstdint>

class FRActor;

// Walk layers: who uses a cell. Visitors share one layer and record who they are.
using WalkLayer = int32_t;
constexpr WalkLayer kLayerVisitor = 1;
constexpr WalkLayer kLayerKeeper = 2;
constexpr WalkLayer kLayerStorePet = 4;
constexpr WalkLayer kLayerMess = 8;
constexpr WalkLayer kLayerObstacle = 16;
constexpr WalkLayer kLayerEscapee = 32;
constexpr WalkLayer kLayerCleanBot = 64;

struct FloorCell {
    TVec2 mPoint;
    FRActor* mOccupant = nullptr;  // the layer-1 walker on or entering the cell
    bool mKeeper = false;
    bool mStorePet = false;
    bool mEscapee = false;
    bool mCleanBot = false;
    bool mMess = false;
    bool mObstacle = false;
    bool mFixedA = false;  // every layer but the keeper's stays off
    bool mFixedB = false;  // the keeper and the store pet stay off
    bool mFixedC = false;  // the keeper stays off
    bool mFixedD = false;  // escaped pets stay off (hidden behind an obstacle)
    int32_t mSpare = 0;

    int LayerBits() const;
    bool IsBlocked(WalkLayer layer) const;
    void Mark(WalkLayer layer, FRActor* actor);
    void Unmark(WalkLayer layer, FRActor* actor);
};

// Inline: path planning asks every cell of the floor for each walk it plans.
inline int FloorCell::LayerBits() const {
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

inline bool FloorCell::IsBlocked(WalkLayer layer) const {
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
