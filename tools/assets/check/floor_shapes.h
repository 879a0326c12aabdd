// What a cage holds against the shapes its pictures draw: a fish in the tank's water and glass, a
// bird within the bars, a pen's pet with its paws on the pen's floor and no more than its feet
// behind the front wall, and a pen's food gauge standing on its floor.
#pragma once
#include "engine/core/rect.h"
#include "tools/assets/check/floor_check.h"

#include <cstdint>
#include <string>
#include <vector>

class FRActor;
class FRPetCage;
class ShopWorld;

// The pixels a picture draws on the screen: its box, and a mask of the box's size row by row.
struct DrawnPixels {
    TRect box{0, 0, 0, 0};
    std::vector<uint8_t> mask;
    bool At(int x, int y) const {
        return box.left <= x && x < box.right && box.top <= y && y < box.bottom &&
               mask[size_t((y - box.top) * (box.right - box.left) + x - box.left)];
    }
};

// A pen's front wall may hide this share of a pet's height, its feet, behind it: hidden higher,
// the pet's legs stand behind the wall and its body over the rail, as if poking through the rim.
constexpr float kFrontWallMaxHidden = 0.3f;

// Empty when a pet stands where its cage's pictures hold it, else what is wrong.
std::string WherePetStands(ShopWorld& world, FRActor* pet, const DrawnPixels& drawn);

// Empty when a pen's food gauge (its dish, and the hopper of an auto-feeder) stands on the pen's
// floor inside its walls, as the frame draws it; else what is wrong. Other cages have nothing to say.
std::string WhereGaugeStands(ShopWorld& world, FRPetCage& cage, const FloorFrameSource& frame);
