// The slots of the shop world's cage, tool, scenery and new-item arrays, so they are named rather
// than counted.
#pragma once
#include "game/core/supply_kinds.h"

// Slots of ShopWorld::mCages. They follow the floor, not the upgrade ids: a cage's kind (kCage*,
// its upgrade id) sits beside each slot.
constexpr int kCageSlotFishTank = 0;        // kind kUpgradeFishTank (0)
constexpr int kCageSlotExoticFishTank = 1;  // kind kUpgradeExoticFishTank (1)
constexpr int kCageSlotUltraFishTank = 2;   // kind kUpgradeUltraFishTank (20)
constexpr int kCageSlotBirdCage = 3;        // kind kUpgradeBirdCage (2)
constexpr int kCageSlotExoticBirdCage = 4;  // kind kUpgradeExoticBirdCage (3)
constexpr int kCageSlotPuppyPen = 5;        // kind kUpgradePuppyPen (5)
constexpr int kCageSlotKittyPen = 6;        // kind kUpgradeKittyPen (6)
constexpr int kCageSlotHedgehogPen = 7;     // kind kUpgradeHedgehogPen (7)
constexpr int kCageSlotHamsterPen = 8;      // kind kUpgradeHamsterPen (4)
constexpr int kCageSlotRabbitPen = 9;       // kind kUpgradeRabbitPen (8)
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

// Slots of ShopWorld::mNewItemFlags: one announcement each, shared by the upgrades and supplies it
// presents (ShopWorld::UpgradeNewItemSlot, ShopWorld::SupplyNewItemSlot).
constexpr int kNewItemExoticFishTank = 0;
constexpr int kNewItemBirdCage = 1;
constexpr int kNewItemExoticBirdCage = 2;
constexpr int kNewItemHamsterPen = 3;
constexpr int kNewItemPuppyPen = 4;
constexpr int kNewItemKittyPen = 5;
constexpr int kNewItemHedgehogPen = 6;
constexpr int kNewItemRabbitPen = 7;
constexpr int kNewItemCleanBot = 8;
constexpr int kNewItemUltraFishTank = 9;
constexpr int kNewItemPegboard = 10;
constexpr int kNewItemWaterStation = 11;
constexpr int kNewItemBowlStation = 12;  // presents the bowl station too; no upgrade announces it
constexpr int kNewItemGravelStation = 13;
constexpr int kNewItemVetStation = 14;
// The stacked supplies kSupplyFishFood..kSupplyKittyLitter, in kind order.
constexpr int kNewItemFishFood = 15;
constexpr int kNewItemVacuumPump = 16;
constexpr int kNewItemBirdSeed = 17;
constexpr int kNewItemNewspaper = 18;
constexpr int kNewItemSmallFood = 19;
constexpr int kNewItemDogFood = 20;
constexpr int kNewItemCatFood = 21;
constexpr int kNewItemShavings = 22;
constexpr int kNewItemKittyLitter = 23;
constexpr int kNewItemSlidingDoor = 24;
// A feeder slot announces its species' auto-feeder and its ultrafeeder alike.
constexpr int kNewItemPuppyFeeder = 25;
constexpr int kNewItemKittenFeeder = 26;
constexpr int kNewItemSelfCleaningLitter = 27;
// The decals of the four seasons, spring first.
constexpr int kNewItemSpringDecals = 28;
constexpr int kNewItemSummerDecals = 29;
constexpr int kNewItemFallDecals = 30;
constexpr int kNewItemWinterDecals = 31;
constexpr int kNewItemSnails = 32;
constexpr int kNewItemHamsterFeeder = 33;
constexpr int kNewItemSuperFishFood = 34;
constexpr int kNewItemCarpet = 35;
constexpr int kNewItemHedgehogFeeder = 36;
constexpr int kNewItemRabbitFeeder = 37;
constexpr int kNewItemSpeed = 38;  // the keeper's shoes
constexpr int kNewItemBirdFeeder = 39;
constexpr int kNewItemPawCarpet = 40;
constexpr int kNewItemSlots = 41;
constexpr int kNoNewItem = 41;

// A slot's flag: its item not held, held and waiting for its presentation, or held (shown, or
// never to be announced).
enum class NewItemFlag { kNotHeld, kAnnounced, kHeld };
