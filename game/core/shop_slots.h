// The slots of the shop world's cage and scenery arrays, so fittings are named rather than counted.
#pragma once
#include "game/core/supply_kinds.h"

// Slots of ShopWorld::mCages. They follow the floor, not the upgrade ids: a cage's kind (kCage*,
// its upgrade id) sits beside each slot.
constexpr int kCageSlotFishTank = 0;        // kind kCageFishTank (0)
constexpr int kCageSlotExoticFishTank = 1;  // kind kCageExoticFishTank (1)
constexpr int kCageSlotUltraFishTank = 2;   // kind kCageUltraFishTank (20)
constexpr int kCageSlotBirdCage = 3;        // kind kCageBirdCage (2)
constexpr int kCageSlotExoticBirdCage = 4;  // kind kCageExoticBirdCage (3)
constexpr int kCageSlotPuppyPen = 5;        // kind kCagePuppyPen (5)
constexpr int kCageSlotKittyPen = 6;        // kind kCageKittyPen (6)
constexpr int kCageSlotHedgehogPen = 7;     // kind kCageHedgehogPen (7)
constexpr int kCageSlotHamsterPen = 8;      // kind kCageHamsterPen (4)
constexpr int kCageSlotRabbitPen = 9;       // kind kCageRabbitPen (8)
constexpr int kCageSlotCount = 10;

// Slots of ShopWorld::mTools: the supply stacks, in the order the floor lists them.
constexpr int kToolSlotFishFood = 0;
constexpr int kToolSlotVacuumPump = 1;
constexpr int kToolSlotBirdSeed = 2;
constexpr int kToolSlotNewspaper = 3;
constexpr int kToolSlotCatFood = 4;
constexpr int kToolSlotKittyLitter = 5;
constexpr int kToolSlotDogFood = 6;
constexpr int kToolSlotSmallFood = 7;
constexpr int kToolSlotShavings = 8;
constexpr int kToolSlotCount = 9;

// The stack slot of each supply kind kSupplyFishFood..kSupplyKittyLitter (the kinds with a stack).
constexpr int kToolSlotOfSupply[kSupplyKittyLitter + 1] = {
    kToolSlotFishFood, kToolSlotVacuumPump, kToolSlotBirdSeed, kToolSlotNewspaper, kToolSlotSmallFood,
    kToolSlotDogFood,  kToolSlotCatFood,    kToolSlotShavings, kToolSlotKittyLitter};

// Slots of ShopWorld::mScenery: the counters, countertops and shadows drawn with the floor.
constexpr int kSceneryBackCounter = 0;
constexpr int kSceneryLeftParrotCounter = 1;
constexpr int kSceneryRightParrotCounter = 2;
constexpr int kSceneryMidParrotCounter = 3;
constexpr int kSceneryBackCounterTop = 4;
constexpr int kSceneryLeftParrotCountertop = 5;
constexpr int kSceneryMidParrotCountertop = 6;
constexpr int kSceneryBirdCageShadow = 7;
constexpr int kSceneryDoghouse = 8;
constexpr int kSceneryCounter = 9;
constexpr int kScenerySlotCount = 10;
