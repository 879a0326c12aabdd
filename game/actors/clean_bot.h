// The cleaning robot (upgrade 19): drives to the nearest mess, scrubs it away and drives home.
// The player may carry it with the mouse; it does nothing while carried.
#pragma once
#include "game/actors/tile_actor.h"

#include <memory>

class TSound;
class TTexture;

class FRCleanBot : public FRTileActor {
public:
    // Home is the corner before the left parrot counter, between the fish food and the pump and
    // whole in the first view; the corner cell behind the fish food lies on the picture's left
    // edge.
    static constexpr CellPos kHome{12, 1};

    FRCleanBot() = default;
    // Stands at home whatever the start cell.
    FRCleanBot(FloorGrid* grid, ShopWorld* world, float speed, int startX = -1, int startY = -1,
               bool secondStart = false);

    void Draw() override;
    bool CanInteract() override;

    void Think();
    void UpdateFacingImage();
    void PlayClick();
    // Carried by the player's mouse (the world's switch flips it).
    bool IsCarried() const { return mCarried; }
    void SetCarried(bool carried) { mCarried = carried; }
    bool IsOn() const { return mCarried; }
    void SetOn(bool on) { mCarried = on; }

private:
    std::shared_ptr<TSound> mClick;
    std::shared_ptr<TTexture> mImages[4];  // by walk picture, kWalkLl .. kWalkUb
    bool mCarried = false;
};
